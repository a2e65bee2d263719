// Makes the sample worksheets that ship in the program's "Samples"
// folder from the compiled map library, the way a teacher would: a header,
// places marked on the map (auto numbers or text labels at their real
// positions, projected as the map was) or countries coloured in with a key,
// a place names list, and the worksheet view's choices. Run by the build:
//
//     make_samples <manifest maps.tsv> <maps folder> <output folder>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QUndoStack>
#include <cstdio>
#include <vector>

#include "compiler.h"
#include "sample_table.h"
#include "worksheet_tool.h"
#include "files/saved_worksheet.h"
#include "layout/word_list_layout.h"
#include "layout/worksheet_setup.h"
#include "manifest.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "shell/main_menus.h"
#include "layout/map_frame.h"
#include "shell/map_window.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;
using namespace kartavel::samples;

namespace {

// Built on the first call and kept for the run. In the colour-in sample the places carry 0, 0
// coordinates; with Marks::None they are never projected, only listed.
const std::vector<Sample> &Samples()
{
    static const std::vector<Sample> samples = {
        {"Auto Numbers as Answers",
         "EU",
         "CO",
         "Europe",
         "Capitals of Europe",
         "Each dot on the map is a capital city. Write the number of each capital from the list beside its "
         "dot.",
         "The world is a book, and those who do not travel read only one page. - Saint Augustine",
         Marks::AutoNumbers,
         true,
         0,
         true,
         false,
         {{"London", -0.13, 51.51},     {"Paris", 2.35, 48.86},      {"Madrid", -3.70, 40.42},
          {"Lisbon", -9.14, 38.72},     {"Dublin", -6.26, 53.35},    {"Berlin", 13.40, 52.52},
          {"Rome", 12.50, 41.90},       {"Vienna", 16.37, 48.21},    {"Warsaw", 21.01, 52.23},
          {"Prague", 14.42, 50.08},     {"Budapest", 19.04, 47.50},  {"Athens", 23.73, 37.98},
          {"Oslo", 10.75, 59.91},       {"Stockholm", 18.07, 59.33}, {"Helsinki", 24.94, 60.17},
          {"Copenhagen", 12.57, 55.68}, {"Bern", 7.45, 46.95},       {"Amsterdam", 4.90, 52.37},
          {"Bucharest", 26.10, 44.43},  {"Kyiv", 30.52, 50.45}}},
        {"Map Labels as Answers",
         "AF",
         "ME",
         "Africa",
         "Countries of Africa",
         "The map shows where fifteen countries of Africa lie. Write the name of each country on the map.",
         "Travel is fatal to prejudice, bigotry, and narrow-mindedness. - Mark Twain",
         Marks::TextLabels,
         false,
         2,
         false,
         true,
         {{"Morocco", -6.5, 31.8},
          {"Algeria", 2.6, 28.2},
          {"Libya", 17.5, 27.0},
          {"Egypt", 30.0, 26.5},
          {"Mali", -2.0, 17.5},
          {"Niger", 9.0, 17.0},
          {"Chad", 18.7, 15.5},
          {"Sudan", 30.0, 15.5},
          {"Nigeria", 8.0, 9.6},
          {"Ethiopia", 39.6, 8.6},
          {"Kenya", 37.9, 0.5},
          {"Tanzania", 34.9, -6.4},
          {"Angola", 17.5, -12.3},
          {"Namibia", 17.5, -22.0},
          {"South Africa", 24.0, -30.0}}},
        {"Place Names as Answers",
         "US",
         "CO",
         "United States",
         "States of the West and Middle",
         "Write the name of each numbered state on the line beside its number.",
         "Not all those who wander are lost. - J. R. R. Tolkien",
         Marks::AutoNumbers,
         true,
         1,
         true,
         true,
         {{"Washington", -120.5, 47.4},   {"Oregon", -120.6, 43.9},       {"California", -119.6, 37.2},
          {"Nevada", -116.9, 39.3},       {"Idaho", -114.6, 44.2},        {"Montana", -109.6, 47.0},
          {"Wyoming", -107.5, 43.0},      {"Utah", -111.7, 39.3},         {"Arizona", -111.7, 34.3},
          {"Colorado", -105.5, 39.0},     {"New Mexico", -106.1, 34.4},   {"Texas", -99.3, 31.5},
          {"Oklahoma", -97.5, 35.5},      {"Kansas", -98.4, 38.5},        {"Nebraska", -99.8, 41.5},
          {"South Dakota", -100.2, 44.4}, {"North Dakota", -100.5, 47.4}, {"Minnesota", -94.3, 46.3},
          {"Iowa", -93.5, 42.1},          {"Missouri", -92.5, 38.4}}},
        {"Fills as Answers",
         "EU",
         "CO",
         "Europe",
         "The European Union",
         "The list names the 27 countries of the European Union; the first six founded it in 1957. Colour "
         "each of them on the map as the key shows.",
         "Europe will not be made all at once, or according to a single plan. - Robert Schuman",
         Marks::None,
         true,
         0,
         true,
         true,
         {{"Belgium", 0, 0},    {"France", 0, 0},      {"Germany", 0, 0},   {"Italy", 0, 0},
          {"Luxembourg", 0, 0}, {"Netherlands", 0, 0}, {"Austria", 0, 0},   {"Bulgaria", 0, 0},
          {"Croatia", 0, 0},    {"Cyprus", 0, 0},      {"Czechia", 0, 0},   {"Denmark", 0, 0},
          {"Estonia", 0, 0},    {"Finland", 0, 0},     {"Greece", 0, 0},    {"Hungary", 0, 0},
          {"Ireland", 0, 0},    {"Latvia", 0, 0},      {"Lithuania", 0, 0}, {"Malta", 0, 0},
          {"Poland", 0, 0},     {"Portugal", 0, 0},    {"Romania", 0, 0},   {"Slovakia", 0, 0},
          {"Slovenia", 0, 0},   {"Spain", 0, 0},       {"Sweden", 0, 0}},
         {{"Light Blue", "Founding members (1957)", {"BE", "FR", "DE", "IT", "LU", "NL"}},
          {"Pale Yellow", "Members that joined later", {"AT", "BG", "HR", "CY", "CZ", "DK", "EE",
                                                        "FI", "GR", "HU", "IE", "LV", "LT", "MT",
                                                        "PL", "PT", "RO", "SK", "SI", "ES", "SE"}}},
         "The European Union"},
    };
    return samples;
}

const char *const kMapFont = "Arial";

// A text object on the map, centred on `at`, tagged as the tools tag theirs.
void AddText(canvas::Canvas &md, QPointF at, const QString &text, double points, const QString &tagValue)
{
    // Box size is worked out from the point size × 20: height 1.25 lines, and width 0.6 per
    // character plus half a point-width of margin. For "Rome" at 8 points: h = 200 and w =
    // 4·8·20·0.6 + 80 = 464.
    const double h = points * 20 * 1.25;
    const double w = text.size() * points * 20 * 0.6 + points * 10;
    // The setters below take no handle, so they act on the object this call has just added.
    md.AddObject(10, at.x() - w / 2, at.y() - h / 2, at.x() + w / 2, at.y() + h / 2);
    md.setObjText(text);
    md.setObjFontName(QString::fromLatin1(kMapFont));
    md.setObjFontSize(points);
    // The tag is keyed by the text itself, and its value marks the kind of label.
    md.setObjTag(text, tagValue);
}

// Never returns: FailAs reports the message under this tool's name.
[[noreturn]] void Fail(const QString &what)
{
    tools::FailAs("make_samples", what);
}

// A map that fails to load counts as having no areas, so the caller skips the colour-in sample
// instead of failing.
bool HasAreas(const QString &mapPath)
{
    canvas::Canvas md;
    try {
        md.LoadPicture(mapPath);
    } catch (const KartavelError &) {
        return false;
    }
    return AreasLayer(md.picture()) != canvas::kNoHandle;
}

// Fills the sample's countries, adds the key with the teacher's texts and
// makes the fills the answers.
void ColourIn(frmMap *w, const Sample &s)
{
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;
    const canvas::Handle areas = AreasLayer(md.picture());
    if (areas == canvas::kNoHandle)
        Fail(QStringLiteral("the map of %1 has no areas to fill").arg(QString::fromLatin1(s.file)));
    // The key first, in the bottom left corner of the frame; then the fills,
    // one step per group as the Fill tool makes them, so the key lists them
    // in that order.
    const canvas::Handle key = AddMapKey(md, md.group(), md.visiblePictureRect());
    // Each group's fill name must be in the palette, or the run fails. If names repeat, the last
    // match wins.
    for (const FillGroup &g : s.fills) {
        const FillChoice *fill = nullptr;
        for (const FillChoice &f : FillPalette())
            if (f.name == QLatin1String(g.fill))
                fill = &f;
        if (!fill)
            Fail(QStringLiteral("no fill %1 in the palette").arg(QString::fromLatin1(g.fill)));
        const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
        // Each area code is looked up by its Area tag among the members of the areas layer. A code
        // with no match fails the run.
        for (const char *code : g.areas) {
            canvas::Handle found = canvas::kNoHandle;
            for (canvas::Handle h : md.picture().membersOf(areas))
                if (md.picture().at(h).tag(QStringLiteral("Area")) == QLatin1String(code))
                    found = h;
            if (found == canvas::kNoHandle)
                Fail(QStringLiteral("no area %1 on the map of %2")
                         .arg(QString::fromLatin1(code), QString::fromLatin1(s.file)));
            md.setCurrent(found);
            // Transparency is turned off so the fill colour shows.
            md.setObjTransparent(QStringLiteral("0"));
            md.setObjFillColor(fill->color);
            md.setObjFillPattern(fill->pattern);
        }
    }
    const auto retype = [&md](canvas::Handle h, const QString &text) {
        md.setCurrent(h);
        md.setObjText(text);
    };
    // The key's title object is found by its tag value and given the sample's key title.
    for (canvas::Handle h : md.picture().membersOf(key))
        if (md.picture().at(h).tag(kMapKeyTag) == kKeyTitleValue)
            retype(h, QString::fromUtf8(s.keyTitle));
    // Each row named after its own fill.
    for (const MapKeyRow &row : MapKeyRows(md.picture(), key))
        for (const FillGroup &g : s.fills)
            if (FillName(row.fill.color, row.fill.pattern) == QLatin1String(g.fill))
                retype(row.label, QString::fromUtf8(g.keyText));
    // The scripted fill steps are dropped from the undo history once the colouring is done.
    md.undoStack().clear();
    // Both the check box and the worksheet field are set, so the window and the document agree.
    w->chkFillsAreAnswers->setChecked(true);
    ws.chkFillsAreAnswers = true;
}

void Make(Sample s, const std::vector<mapc::ManifestEntry> &manifest, const QString &maps, const QString &out)
{
    // The manifest entry must match region, projection and map name together. Its MapCompiler then
    // turns each place's longitude and latitude into paper points with ToPaper.
    const mapc::ManifestEntry *mapEntry = nullptr;
    for (const mapc::ManifestEntry &m : manifest)
        if (m.region == s.region && m.projection == s.projection && m.name == s.map)
            mapEntry = &m;
    if (!mapEntry)
        Fail(QStringLiteral("no map %1%2%3 in the manifest").arg(s.region, s.projection, s.map));
    // The file name joins region, projection and map: EU + CO + Europe + ".mw0" gives
    // EUCOEurope.mw0.
    const QString mapPath =
        QDir(maps).filePath(QString::fromLatin1(s.region) + s.projection + s.map + QStringLiteral(".mw0"));
    if (!QFileInfo::exists(mapPath))
        Fail(QStringLiteral("missing map %1").arg(mapPath));
    const mapc::MapCompiler projection(*mapEntry);

    // The header as the teacher set it in the header and footer editor.
    const auto put = [](const QString &key, const QString &name, const QString &value) {
        WriteTextSetting(key, name, value);
    };
    put(key::kText, QStringLiteral("Header4"), QString::fromUtf8(s.title));
    put(key::kText, QStringLiteral("Header6"), QString::fromUtf8(s.instructions));
    // Header fields 2, 3, 5 and 6 are made visible; fields 4 and 6 carry the title and the
    // instructions.
    for (int i : {2, 3, 5, 6})
        put(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("AutoQuote"), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("Comments"), QStringLiteral("Quotation"));
    put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("0"));
    const QString quotation = QString::fromUtf8(s.quotation);
    // The random quotation hook is replaced with one that always returns this sample's quotation.
    AutoInsert().RandomQuotation = [quotation] { return quotation; };

    if (!s.fills.empty() && !HasAreas(mapPath)) {
        // A map library from before the fillable areas: the colour-in sample
        // cannot be made from it, the others can.
        std::fprintf(stderr, "make_samples: %s left out: the map %s has no areas to fill\n", s.file,
                     qPrintable(mapPath));
        return;
    }
    frmMap *w = OpenMapWorksheet(QString::fromLatin1(s.map), mapPath, QFileInfo(mapPath).size());
    // If no window comes back, the run fails.
    if (!w)
        Fail(QStringLiteral("the worksheet for %1 could not be made").arg(s.file));
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;

    // Places on the map: a dot and its number, or the name itself.
    int n = 0;
    for (const Place &p : s.places) {
        // With no marks the loop stops at once, so n stays 0 and no place is projected.
        if (s.marks == Marks::None)
            break;
        // n counts places from 1, so each number on the map matches its line in the list.
        ++n;
        const mapc::Point at = projection.ToPaper({p.lon, p.lat});
        const QPointF c(at.x, at.y);
        if (s.marks == Marks::AutoNumbers) {
            // A filled dot marks the place; the number stands beside it.
            const canvas::Handle dot = md.AddObject(4, c.x() - 32, c.y() - 32, c.x() + 32, c.y() + 32);
            md.setObjTransparent(QStringLiteral("0"));
            // The fill colour is set on the object directly, so pictureChanged follows to tell the
            // canvas about the edit.
            if (canvas::Object *o = md.pictureForEdit().findForEdit(dot))
                o->fillColor = 0; // black
            md.pictureChanged();
            AddText(md, c + QPointF(150, -40), QString::number(n), 9, QStringLiteral("NumberLabel"));
            // After the loop mintAutoNumber holds the last number used: 20 for a sample with
            // twenty places.
            ws.mintAutoNumber = qint16(n);
        } else {
            AddText(md, c, QString::fromUtf8(p.name), 8, QStringLiteral("TextLabel"));
        }
    }

    // The numbered place names list below the map.
    if (s.placeNamesList) {
        // The count is set first. Entries 1 to n then take the places' names in order and are
        // shown before the layout runs.
        ws.mintPlaceNameCount = qint16(s.places.size());
        for (size_t i = 0; i < s.places.size(); ++i) {
            const int k = int(i) + 1;
            ws.lstPlaceNames << QString::fromUtf8(s.places[i].name);
            ws.lblWordList(k).setCaption(QString::fromUtf8(s.places[i].name));
            ws.lblNumber(k).visible = ws.lblWordList(k).visible = ws.linHorizontal(k).visible = true;
        }
        // WordListLayout runs first; then AdjustLayout and FitFrameToMap, the same pair as in the
        // branch without a list.
        WordListLayout(ws);
        AdjustLayout(ws);
        FitFrameToMap(ws);
    } else {
        // Without a list, both the check box and the field are cleared before the layout runs.
        w->chkIncludePlcNmsList->setChecked(false);
        ws.chkIncludePlcNmsList = false;
        AdjustLayout(ws);
        FitFrameToMap(ws);
    }
    // Colouring comes after the frame is fitted, because the key is placed from the canvas's
    // visible rectangle.
    if (!s.fills.empty())
        ColourIn(w, s);
    // listShows picks the radio button to check; the two label check boxes follow the sample's
    // choices.
    w->optPlaceNamesList[size_t(s.listShows)]->setChecked(true);
    w->chkMapLabels[0]->setChecked(s.showTextLabels);
    w->chkMapLabels[1]->setChecked(s.showAutoNumbers);
    // Nothing is left selected when the worksheet is saved.
    md.selectOnly(canvas::kNoHandle);

    const QString path = QDir(out).filePath(QString::fromLatin1(s.file) + QStringLiteral(".mw1"));
    try {
        // A write error fails the run, with the output path in front of the message.
        WriteWorksheetPair(ws, w, path);
    } catch (const KartavelError &e) {
        Fail(QStringLiteral("%1: %2").arg(path, e.error().description));
    }
    // Each sample's window is deleted after saving. The settings written above stay and are
    // overwritten by the next sample.
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    // A wrong argument count prints the usage and exits with 2.
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_samples <maps.tsv> <maps folder> <output folder>\n");
        return 2;
    }
    // Set up before the manifest is read and kept for the whole run.
    const tools::WorksheetTool tool(
        "make_samples", argc, argv,
        QStringLiteral("Sample worksheet from Kartavel 2. Copy freely for your class."));

    std::vector<mapc::ManifestEntry> manifest;
    // Any std::exception from reading the manifest fails the run with its message.
    try {
        manifest = mapc::ReadManifest(argv[1]);
    } catch (const std::exception &e) {
        Fail(QString::fromUtf8(e.what()));
    }
    const QString out = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);
    // Samples are made in table order. One whose map has no areas is skipped, and the rest still
    // go on.
    for (const Sample &s : Samples())
        Make(s, manifest, QString::fromLocal8Bit(argv[2]), out);
    return 0;
}

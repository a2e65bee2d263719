// Makes the ready worksheets of the start page's shelf (ready_list.cpp) from
// the compiled map library, the way a teacher would with "Add Place": each
// place found in the map's gazetteer or among its areas, numbered where it
// is, the numbered list of its names below the map (the students see the
// numbers only), a word bank, or areas coloured in with a key. Beside each
// worksheet pair goes a picture of its students' page (PNG, 300 pixels
// wide), and index.tsv lists them all for the shelf. Run by the build:
//
//     make_ready <maps folder> <output folder>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QRadioButton>
#include <QSaveFile>
#include <QUndoStack>
#include <cstdio>

#include "files/saved_worksheet.h"
#include "layout/map_frame.h"
#include "layout/place_names.h"
#include "layout/word_bank.h"
#include "layout/worksheet_setup.h"
#include "printing/print_rendering.h"
#include "ready_list.h"
#include "../worksheet_tool.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/map_window.h"
#include "shell/ready_shelf.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/gazetteer.h"
#include "worksheet/map_key.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;
using namespace kartavel::ready;

namespace {

// Forwards to FailAs under this tool's name, which prints the reason and exits with status 1, so
// the run stops at once, unlike Problem.
[[noreturn]] void Fail(const QString &what)
{
    tools::FailAs("make_ready", what);
}

// A place the list names that the map lacks: said, left out, and the run
// fails at its end (so one run names every such place).
int gProblems = 0;
// Prints with the same prefix as Fail but only counts; main turns a nonzero count into exit status
// 1 after every worksheet and the index are written.
void Problem(const QString &what)
{
    std::fprintf(stderr, "make_ready: %s\n", qPrintable(what));
    ++gProblems;
}

// Reads the ready list's C strings as UTF-8, so accented names such as "Mérida" survive the
// conversion.
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// One numbered place: its list line and where its number goes; a physical
// feature is marked as the gazetteer has it (a river's number beside its course).
struct Resolved {
    // The place's line in the list, also given to MarkPlace as the place's name.
    QString line;
    // Picture coordinates of the number; Resolve drops a place whose point lies outside the
    // visible rectangle.
    QPointF at;
    // Points into the gazetteer vector given to Resolve, so that vector must outlive the result;
    // set only for Ask::Features.
    const GazetteerPlace *feature = nullptr;
};

// Linear scan that returns a pointer into gaz; of two physical features with the same name, the
// earlier one in the gazetteer wins.
const GazetteerPlace *Feature(const std::vector<GazetteerPlace> &gaz, const QString &name)
{
    for (const GazetteerPlace &p : gaz)
        if (IsPhysical(p.kind) && p.name == name)
            return &p;
    return nullptr;
}

// Searches only the areas layer; null when the picture has no such layer or no member carries the
// code, and the first tagged member wins.
const canvas::Object *AreaWithCode(const canvas::Picture &pic, const QString &code)
{
    const canvas::Handle layer = AreasLayer(pic);
    if (layer == canvas::kNoHandle)
        return nullptr;
    for (canvas::Handle h : pic.membersOf(layer))
        if (pic.at(h).tag(kAreaCodeTag) == code)
            return &pic.at(h);
    return nullptr;
}

// Falls back in turn from the gazetteer's country entry to the area's name tag to the bare code,
// e.g. "KE" with neither gives "Nairobi (KE)".
QString CountryName(const std::vector<GazetteerPlace> &gaz, const canvas::Picture &pic, const QString &code)
{
    for (const GazetteerPlace &p : gaz)
        if (p.kind == GazetteerPlace::Kind::Country && p.country == code)
            return p.name;
    if (const canvas::Object *a = AreaWithCode(pic, code))
        return a->tag(kAreaNameTag);
    return code;
}

// Turns each entry of r.places into a line and a point as r.ask says; an entry not found or
// outside the frame is reported and dropped, so the result keeps the list's order, which becomes
// the numbering, but may be shorter.
std::vector<Resolved> Resolve(const ReadyWorksheet &r, Worksheet &ws, const std::vector<GazetteerPlace> &gaz)
{
    const canvas::Picture &pic = ws.mdMap.picture();
    // Only places inside the part of the picture now visible are kept.
    const QRectF frame = ws.mdMap.visiblePictureRect();
    std::vector<Resolved> out;
    // Computed from the picture once for all entries, not read from the gazetteer.
    const std::vector<GazetteerPlace> states = SubdivisionPlaces(pic);
    for (const char *entry : r.places) {
        // parts[0] is what is looked up; parts.value(1) gives the optional second part, or an
        // empty string when there is none.
        const QStringList parts = U(entry).split(QLatin1Char('|'));
        Resolved one;
        bool found = false;
        switch (r.ask) {
        case Ask::Countries:
            if (const canvas::Object *a = AreaWithCode(pic, parts[0])) {
                one.line = a->tag(kAreaNameTag);
                // The number goes at a point inside the country's own shape rather than at a
                // gazetteer position.
                one.at = InsidePoint(*a);
                found = true;
            }
            break;
        // Of several capitals of one country the most populous is taken; a tie keeps the first,
        // since only a strictly larger population replaces it.
        case Ask::Capitals: {
            const GazetteerPlace *best = nullptr;
            for (const GazetteerPlace &p : gaz)
                if (p.kind == GazetteerPlace::Kind::Capital && p.country == parts[0] &&
                    (!best || p.population > best->population))
                    best = &p;
            if (best) {
                one.line = QStringLiteral("%1 (%2)").arg(best->name, CountryName(gaz, pic, parts[0]));
                one.at = best->position;
                found = true;
            }
            break;
        }
        case Ask::States:
        case Ask::StatesAndCapitals:
            // No stop on a match, so if two subdivisions of the country share the name the last
            // wins; "Ohio|Columbus" gives "Ohio: Columbus".
            for (const GazetteerPlace &p : states)
                if (p.name == parts[0] && p.country == U(r.country)) {
                    one.line =
                        r.ask == Ask::States ? p.name : QStringLiteral("%1: %2").arg(p.name, parts.value(1));
                    one.at = p.position;
                    found = true;
                }
            break;
        case Ask::Cities:
            // The !found test keeps the first match; the state goes in brackets unless it equals
            // the city's name, so "Mérida|Yucatán" gives "Mérida (Yucatán)".
            for (const GazetteerPlace &p : gaz)
                if (!found && p.name == parts[0] && p.country == U(r.country) &&
                    (p.kind == GazetteerPlace::Kind::City || p.kind == GazetteerPlace::Kind::Capital)) {
                    one.line = parts.value(1) == p.name
                                   ? p.name
                                   : QStringLiteral("%1 (%2)").arg(p.name, parts.value(1));
                    one.at = p.position;
                    found = true;
                }
            break;
        case Ask::Features:
            if (const GazetteerPlace *p = Feature(gaz, parts[0])) {
                one.line = p->name;
                one.at = p->position;
                // Only a feature keeps its gazetteer entry, so Make can mark it with the
                // gazetteer's kind and shape.
                one.feature = p;
                found = true;
            }
            break;
        // Make never resolves a colour-in; here every entry would be reported as missing.
        case Ask::ColourIn: break;
        }
        if (!found) {
            Problem(QStringLiteral("%1: no place %2 on the map %3").arg(U(r.file), U(entry), U(r.map)));
            continue;
        }
        if (!frame.contains(one.at)) {
            Problem(QStringLiteral("%1: %2 lies outside the map's frame").arg(U(r.file), U(entry)));
            continue;
        }
        out.push_back(one);
    }
    return out;
}

// Fills the listed areas and writes the key's title and labels; a map without an areas layer or an
// unknown palette name ends the run.
void ColourIn(frmMap *w, const ReadyWorksheet &r)
{
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;
    const canvas::Handle areas = AreasLayer(md.picture());
    if (areas == canvas::kNoHandle)
        Fail(QStringLiteral("the map of %1 has no areas to fill").arg(U(r.file)));
    // The key is placed in the visible rectangle; its rows are read only after all fills are done,
    // so each fill used can be matched to a row.
    const canvas::Handle key = AddMapKey(md, md.group(), md.visiblePictureRect());
    for (const Fill &g : r.fills) {
        const FillChoice *fill = nullptr;
        // The last palette entry with the name wins.
        for (const FillChoice &f : FillPalette())
            if (f.name == U(g.fill))
                fill = &f;
        if (!fill)
            Fail(QStringLiteral("no fill %1 in the palette").arg(U(g.fill)));
        // One edit scope per fill group, closed at the end of each loop pass.
        const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
        for (const char *code : g.areas) {
            canvas::Handle found = canvas::kNoHandle;
            // Of members sharing a code the last is filled; a code not found is skipped without
            // counting as a problem.
            for (canvas::Handle h : md.picture().membersOf(areas))
                if (md.picture().at(h).tag(kAreaCodeTag) == U(code))
                    found = h;
            if (found == canvas::kNoHandle)
                continue; // too small for this map, or outside its frame
            SetAreaFill(md, found, fill);
        }
    }
    // Text is set through the canvas's current object, so the object is made current first.
    const auto retype = [&md](canvas::Handle h, const QString &text) {
        md.setCurrent(h);
        md.setObjText(text);
    };
    // The key's title is found by its tag value, not by its place among the key's members.
    for (canvas::Handle h : md.picture().membersOf(key))
        if (md.picture().at(h).tag(kMapKeyTag) == kKeyTitleValue)
            retype(h, U(r.keyTitle));
    // A row takes the keyText of every fill group whose palette name matches its colour and
    // pattern, so with two such groups the later text stays.
    for (const MapKeyRow &row : MapKeyRows(md.picture(), key))
        for (const Fill &g : r.fills)
            if (FillName(row.fill.color, row.fill.pattern) == U(g.fill))
                retype(row.label, U(g.keyText));
    // The fills and retyping become the starting state: none of them can be undone afterwards.
    md.undoStack().clear();
    // The window's check box and the worksheet's own flag are both set so they agree when the pair
    // is saved.
    w->chkFillsAreAnswers->setChecked(true);
    ws.chkFillsAreAnswers = true;
}

// The students' page, 300 pixels wide.
void WritePicture(Worksheet &ws, const QString &path)
{
    // A Letter page with no margins in the worksheet's orientation; its full width in inches sets
    // the render resolution.
    const QPageLayout layout(
        QPageSize(QPageSize::Letter),
        ws.mbytOrientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    const double inches = layout.fullRect(QPageLayout::Inch).width();
    // Twice the resolution 300 pixels need: portrait Letter is 8.5 inches, so 600 / 8.5 ≈ 70.6 dpi
    // gives about 600 pixels, which are then scaled down smoothly.
    const std::vector<QImage> pages =
        RenderPrintedPages(ws, layout, {false}, AppSettings(), 2 * 300 / inches);
    if (pages.empty())
        Fail(QStringLiteral("no page picture for %1").arg(path));
    // Only the first page is pictured, and its alpha channel is dropped.
    const QImage small =
        pages.front().scaledToWidth(300, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    if (!small.save(path, "PNG"))
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// Make picks one by worksheet index modulo 4, so that divisor must match the number of entries
// here.
const char *const kQuotations[] = {
    "The world is a book, and those who do not travel read only one page. - Saint Augustine",
    "Not all those who wander are lost. - J. R. R. Tolkien",
    "Travel is fatal to prejudice, bigotry, and narrow-mindedness. - Mark Twain",
    "Geography is the study of the earth as the home of people. - Yi-Fu Tuan",
};

// Makes one ready worksheet: loads the gazetteer, stores the header settings, opens the map's
// worksheet, lists and lays out the places, marks or fills them, saves the pair and its picture,
// and returns the shelf's index entry.
ReadyEntry Make(const ReadyWorksheet &r, int index, const QString &maps, const QString &out)
{
    const QString mapPath = QDir(maps).filePath(U(r.map) + QStringLiteral(".mw0"));
    if (!QFileInfo::exists(mapPath))
        Fail(QStringLiteral("missing map %1").arg(mapPath));
    std::vector<GazetteerPlace> gaz;
    // A gazetteer that fails to load ends the run, naming the map's path and the error.
    try {
        gaz = LoadGazetteer(GazetteerPathForMap(mapPath));
    } catch (const KartavelError &e) {
        Fail(QStringLiteral("%1: %2").arg(mapPath, e.error().description));
    }

    // Each header text and switch goes into the settings store, which WorksheetTool keeps in its
    // temporary home.
    const auto put = [](const QString &key, const QString &name, const QString &value) {
        WriteTextSetting(key, name, value);
    };
    put(key::kText, QStringLiteral("Header4"), U(r.title));
    put(key::kText, QStringLiteral("Header6"), U(r.instructions));
    // Headers 2, 3, 5 and 6 are made visible; 4 holds the title and 6 the instructions.
    for (int i : {2, 3, 5, 6})
        put(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("AutoQuote"), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("Comments"), QStringLiteral("Quotation"));
    put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("0"));
    // A fixed quotation instead of a random one, so each run makes the same pages; index 5 gets
    // the second.
    const QString quotation = U(kQuotations[index % 4]);
    AutoInsert().RandomQuotation = [quotation] { return quotation; };

    // The map's file name less its first four characters is the entry text, e.g. "AFMEAfrica"
    // gives "Africa".
    const QString entryText = U(r.map).mid(4);
    frmMap *w = OpenMapWorksheet(entryText, mapPath, QFileInfo(mapPath).size());
    if (!w)
        Fail(QStringLiteral("the worksheet for %1 could not be made").arg(U(r.file)));
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;

    std::vector<Resolved> places;
    QStringList lines;
    if (r.ask == Ask::ColourIn) {
        // A colour-in's list is taken from listNames as it stands; nothing is looked up.
        lines = U(r.listNames).split(QLatin1Char('|'));
    } else {
        places = Resolve(r, ws, gaz);
        for (const Resolved &p : places)
            lines << p.line;
    }
    // The list below the map, then the word bank; the frame takes the room left.
    ws.lstPlaceNames = lines;
    EnterWords(ws);
    // A bank of more than twenty names would leave the map too little room.
    if (r.wordBank && lines.size() <= 20) {
        // A bank that does not fit is only reported; the box then mirrors ws.chkWordBank with its
        // signals blocked, so the window does not react to the change.
        if (!WordBankChanged(ws, true, kWordBankAlphabetical))
            Problem(QStringLiteral("%1: the word bank does not fit").arg(U(r.file)));
        const QSignalBlocker quiet(w->chkWordBank);
        w->chkWordBank->setChecked(ws.chkWordBank);
    }
    AdjustLayout(ws);
    // The whole map in the frame the list and bank leave.
    w->WholeMapClick();

    if (r.ask == Ask::ColourIn) {
        ColourIn(w, r);
    } else {
        PlaceMarkStyle style;
        style.fontName = DefaultFontName();
        style.fontSize = 10;
        const canvas::Canvas::EditScope step(md, QStringLiteral("Add Place"));
        // Rivers traced first, so their numbers stand over the course.
        for (const char *name : r.traces) {
            const GazetteerPlace *river = Feature(gaz, U(name));
            if (!river || river->kind != GazetteerPlace::Kind::River)
                Problem(QStringLiteral("%1: no river %2 to trace on the map %3")
                            .arg(U(r.file), U(name), U(r.map)));
            else if (MarkPlace(ws, *river, PlaceMarkKind::Trace, style).objects.empty())
                Problem(QStringLiteral("%1: the course of %2 could not be traced").arg(U(r.file), U(name)));
        }
        // MarkPlace must number the places 1, 2, 3… in list order; any other number means the list
        // and the map no longer match, and the run stops.
        int n = 0;
        for (const Resolved &p : places) {
            // A default place, or a copy of the feature so it keeps its kind and course, given the
            // list line as its name and the resolved point as its position.
            GazetteerPlace g;
            if (p.feature)
                g = *p.feature;
            g.name = p.line;
            g.position = p.at;
            const PlaceMark mark = MarkPlace(ws, g, PlaceMarkKind::AutoNumber, style);
            if (mark.number != ++n)
                Fail(QStringLiteral("%1: place %2 got the number %3").arg(U(r.file)).arg(n).arg(mark.number));
        }
    }
    md.undoStack().clear();
    // The students see the numbers on the map and beside the lines, never the
    // names; a colour-in shows its list and hides its fills.
    const bool numbered = r.ask != Ask::ColourIn;
    // Numbers for a quiz, names for a colour-in; label box 0 is always cleared and box 1 follows
    // the same choice.
    w->optPlaceNamesList[size_t(numbered ? kShowNumbers : kShowPlaceNames)]->setChecked(true);
    w->chkMapLabels[0]->setChecked(false);
    w->chkMapLabels[1]->setChecked(numbered);
    // Clears the selection before saving and rendering.
    md.selectOnly(canvas::kNoHandle);

    const QString path = QDir(out).filePath(U(r.file) + QStringLiteral(".mw1"));
    try {
        // A failed save ends the run, naming the worksheet's path.
        WriteWorksheetPair(ws, w, path);
    } catch (const KartavelError &e) {
        Fail(QStringLiteral("%1: %2").arg(path, e.error().description));
    }
    // The view is set before the picture is drawn, and ws is reached through w, so w is deleted
    // only after this last use.
    WorksheetView(ws);
    WritePicture(ws, QDir(out).filePath(U(r.file) + QStringLiteral(".png")));
    delete w;

    ReadyEntry e;
    e.file = U(r.file);
    e.subject = U(r.subject);
    e.title = U(r.title);
    // The index lists the lines as made here, so places dropped by Resolve do not appear.
    e.places = lines;
    return e;
}

} // namespace

int main(int argc, char **argv)
{
    // Checked before any set-up, so a wrong call exits with 2 without making a temporary home or
    // an application.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_ready <maps folder> <output folder>\n");
        return 2;
    }
    // Provides the offscreen application, temporary settings, footer and fixed date for every
    // worksheet below; it must live until main returns.
    const tools::WorksheetTool tool(
        "make_ready", argc, argv,
        QStringLiteral("Ready worksheet from Kartavel 2. Copy freely for your class."));

    const QString maps = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    QVector<ReadyEntry> entries;
    int i = 0;
    // Worksheets are made in the list's order, and the counter passed to Make chooses each one's
    // quotation.
    for (const ReadyWorksheet &r : ReadyWorksheets())
        entries << Make(r, i++, maps, out);
    // QSaveFile replaces the old index only when every step succeeds.
    QSaveFile index(QDir(out).filePath(kReadyIndexName));
    if (!index.open(QIODevice::WriteOnly) || index.write(FormatReadyIndex(entries)) < 0 || !index.commit())
        Fail(QStringLiteral("cannot write the index in %1").arg(out));
    // Status 1 when any problem was reported, though every worksheet and the index were still
    // written.
    return gProblems == 0 ? 0 : 1;
}

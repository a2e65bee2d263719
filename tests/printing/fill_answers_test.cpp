// A colour-in worksheet printed: the students' sheet and the answer key with
// "Fills are answers" on and off against control images (and a missing fill
// fails them), and black printing drawing each colour fill as its own
// pattern, the same in the key as on the map.
#include <gtest/gtest.h>

#include <QSet>
#include <QUndoStack>

#include <QPrinter>

#include "image_comparison.h"
#include "palette_fill.h"
#include "print_fixture.h"
#include "printing/pdf_export.h"
#include "printing/print_rendering.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;
using canvas::Handle;

namespace {

const QString kWest = QStringLiteral("Light Blue");
const QString kEast = QStringLiteral("Pale Yellow");

class FillAnswersTest : public PrintFixture {
protected:
    // The print fixture's worksheet with its two lands as areas, filled, and
    // a key the teacher has named.
    Worksheet &colourIn()
    {
        Worksheet &ws = fullWorksheet();
        canvas::Picture p = ws.mdMap.picture();
        const Handle areas = p.addLayer(QStringLiteral("Areas"));
        west = p.addArea(areas, {{{600, 700}, {2400, 500}, {2900, 1600}, {2000, 3300}, {900, 2600}}});
        east = p.addArea(areas, {{{3500, 900}, {5400, 1200}, {5000, 3000}, {3800, 2600}}});
        putPicture(ws, p);
        canvas::Canvas &md = ws.mdMap;
        const Handle frame = md.picture().findLayer(QStringLiteral("Frame"));
        fill(ws, west, &test::PaletteFill(kWest));
        fill(ws, east, &test::PaletteFill(kEast));
        key = AddMapKey(md, frame, QRectF(0, 0, 6000, 4000));
        const canvas::Canvas::EditScope step(md, QStringLiteral("Text"));
        for (Handle h : md.picture().membersOf(key))
            if (md.picture().at(h).tag(kMapKeyTag) == kKeyTitleValue) {
                md.setCurrent(h);
                md.setObjText(QStringLiteral("Lands"));
            }
        const QVector<MapKeyRow> rows = MapKeyRows(md.picture(), key);
        EXPECT_EQ(rows.size(), 2);
        const QStringList names{QStringLiteral("The west"), QStringLiteral("The east")};
        for (int i = 0; i < rows.size() && i < 2; ++i) {
            md.setCurrent(rows[i].label);
            md.setObjText(names[i]);
        }
        return ws;
    }

    static void fill(Worksheet &ws, Handle area, const FillChoice *f)
    {
        canvas::Canvas &md = ws.mdMap;
        const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
        md.setCurrent(area);
        md.setObjTransparent(f ? QStringLiteral("0") : QStringLiteral("1"));
        if (f) {
            md.setObjFillColor(f->color);
            md.setObjFillPattern(f->pattern);
        }
    }

    // One sheet of the job as poppler draws the PDF.
    QImage sheet(Worksheet &ws, bool answerKey, int dpi, const QString &name)
    {
        const QString path = dir.filePath(name + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        ConfigurePdfPrinter(printer, path);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        const Error e = PrintData(ws, printer, answerKey ? 0 : 1, answerKey ? 1 : 0, AppSettings());
        EXPECT_EQ(e.number, 0) << e.description.toStdString();
        return PdfPageImage(path, 1, dpi, dir.path());
    }

    // Where a point of the picture lands on a sheet drawn at `dpi`.
    static QPoint OnSheet(const Worksheet &ws, QPointF picture, int dpi)
    {
        const canvas::Canvas &md = ws.mdMap;
        const double tx = md.Left() + (picture.x() * md.PicXSize() / md.OrigWidth() - md.PicXOfs());
        const double ty = md.Top() + (picture.y() * md.PicYSize() / md.OrigHeight() - md.PicYOfs());
        // Twice the page, less the print origin, plus the PDF printer's quarter-inch margin.
        const double k = dpi / 1440.0;
        return QPointF((2 * tx - 180 + 360) * k, (2 * ty + 360) * k).toPoint();
    }

    Handle west = canvas::kNoHandle, east = canvas::kNoHandle, key = canvas::kNoHandle;
};

constexpr int kDpi = 72;
constexpr ImageTolerance kTolerance{.channel = 48, .pixels = 12};

TEST_F(FillAnswersTest, SheetsMatchTheirControlImagesAndAMissingFillFailsThem)
{
    Worksheet &ws = colourIn();
    const struct Case {
        bool fillsAreAnswers;
        bool answerKey;
        const char *control;
    } cases[] = {
        {true, false, "colour_in_students_fills_are_answers_72dpi.png"},
        {true, true, "colour_in_answer_key_72dpi.png"},
        {false, false, "colour_in_students_fills_shown_72dpi.png"},
    };
    const QColor west = ToQColor(test::PaletteFill(kWest).color);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        ws.chkFillsAreAnswers = c.fillsAreAnswers;
        const QImage actual = sheet(ws, c.answerKey, kDpi, QString::fromLatin1(c.control));
        ASSERT_FALSE(actual.isNull());
        const QString control =
            SourceDir() + QStringLiteral("/tests/printing/control/") + QLatin1String(c.control);
        ExpectMatchesControl(actual, control, kTolerance, QStringLiteral("fill_answers"));
        // What the images hold: the land's colour inside it unless the
        // students colour it in; the key's swatch on every sheet.
        const bool fillShown = c.answerKey || !c.fillsAreAnswers;
        const QColor inside = actual.pixelColor(OnSheet(ws, {1600, 1000}, kDpi));
        EXPECT_EQ(inside == west, fillShown) << inside.name().toStdString();
        const QVector<MapKeyRow> rows = MapKeyRows(ws.mdMap.picture(), key);
        const QPoint swatch = OnSheet(ws, ws.mdMap.picture().at(rows[0].swatch).rect.center(), kDpi);
        EXPECT_EQ(actual.pixelColor(swatch), west);
    }
    if (UpdatingControlImages())
        return;

    // With the answers on, one land left unfilled is no answer key: cleared
    // (its row goes with it), or only its fill lost (the row stays).
    ws.chkFillsAreAnswers = true;
    const QString control =
        SourceDir() + QStringLiteral("/tests/printing/control/colour_in_answer_key_72dpi.png");
    fill(ws, east, nullptr);
    EXPECT_FALSE(
        MatchesControl(sheet(ws, true, kDpi, QStringLiteral("cleared")), control, kTolerance, QString()));
    ws.mdMap.undoStack().undo();
    ws.mdMap.pictureForEdit().findForEdit(east)->transparent = true;
    ws.mdMap.pictureChanged();
    ASSERT_EQ(MapKeyRows(ws.mdMap.picture(), key).size(), 2);
    EXPECT_FALSE(
        MatchesControl(sheet(ws, true, kDpi, QStringLiteral("lost")), control, kTolerance, QString()));
}

// The look of a patch of a black-and-white sheet: how much ink, and which
// way its lines run (neighbours along rows, columns and both diagonals).
struct PatchLook {
    double ink = 0;
    double along[4]{};
};

PatchLook LookOf(const QImage &image, const QRect &patch)
{
    PatchLook l;
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    int n = 0, inked = 0;
    const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    int pairs[4]{};
    for (int y = patch.top() + 1; y < patch.bottom(); ++y)
        for (int x = patch.left() + 1; x < patch.right(); ++x) {
            ++n;
            if (!dark(x, y))
                continue;
            ++inked;
            for (int d = 0; d < 4; ++d)
                pairs[d] += dark(x + steps[d][0], y + steps[d][1]);
        }
    l.ink = n ? double(inked) / n : 0;
    for (int d = 0; d < 4; ++d)
        l.along[d] = inked ? double(pairs[d]) / inked : 0;
    return l;
}

double Distance(const PatchLook &a, const PatchLook &b)
{
    double d = std::abs(a.ink - b.ink) * 4;
    for (int i = 0; i < 4; ++i)
        d += std::abs(a.along[i] - b.along[i]);
    return d;
}

TEST_F(FillAnswersTest, BlackPrintingDrawsEachColourAsThePatternItsKeyRowShows)
{
    Worksheet &ws = colourIn();
    AppSettings().BWPrinting = true;
    constexpr int kHighDpi = 300;
    const QImage page = sheet(ws, true, kHighDpi, QStringLiteral("black"));
    ASSERT_FALSE(page.isNull());
    const canvas::Picture &pic = ws.mdMap.picture();
    const QVector<MapKeyRow> rows = MapKeyRows(pic, key);
    ASSERT_EQ(rows.size(), 2);
    const auto patch = [&](QPointF centre, double halfUnits) {
        const QPoint a = OnSheet(ws, centre - QPointF(halfUnits, halfUnits), kHighDpi);
        const QPoint b = OnSheet(ws, centre + QPointF(halfUnits, halfUnits), kHighDpi);
        return LookOf(page, QRect(a, b));
    };
    const double swatchHalf = pic.at(rows[0].swatch).rect.height() * 0.35;
    const PatchLook westLand = patch({1600, 1000}, 200);
    const PatchLook eastLand = patch({4500, 2400}, 200);
    const PatchLook westSwatch = patch(pic.at(rows[0].swatch).rect.center(), swatchHalf);
    const PatchLook eastSwatch = patch(pic.at(rows[1].swatch).rect.center(), swatchHalf);
    for (const PatchLook *l : {&westLand, &eastLand, &westSwatch, &eastSwatch}) {
        // Lines on white, not a flat grey.
        EXPECT_GT(l->ink, 0.03);
        EXPECT_LT(l->ink, 0.7);
    }
    EXPECT_GT(Distance(westLand, eastLand), 0.5) << "the two colours look alike";
    EXPECT_LT(Distance(westLand, westSwatch), Distance(westLand, eastSwatch));
    EXPECT_LT(Distance(eastLand, eastSwatch), Distance(eastLand, westSwatch));
}

} // namespace

// Fill patterns at the same density on the screen, in Print Preview and on
// paper: the worksheet window at 100 % page zoom shows the page at half its
// printed size, so each pattern's lines and dots must lie as many to the
// printed millimetre there as in the preview and in the PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <functional>

#include "canvas/canvas.h"
#include "canvas/canvas_view.h"
#include "canvas/picture.h"
#include "layout/page_area.h"
#include "printing/pdf_export.h"
#include "printing/print_preview.h"
#include "settings/app_settings.h"
#include "shell/map_window.h"
#include "window_fixture.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {

// One strong colour per pattern, told apart from each other and from the page's black and white.
const std::array<ColorRef, 8> kColours{RGBRef(210, 0, 0),   RGBRef(0, 140, 0),   RGBRef(0, 0, 210),
                                       RGBRef(160, 0, 160), RGBRef(0, 130, 140), RGBRef(220, 110, 0),
                                       RGBRef(120, 70, 0),  RGBRef(0, 90, 255)};

// Eight countries of 1400 x 1000 units, two rows of four, one per pattern,
// with coasts as real maps have them: the first row's of a few hundred
// points, the second row's so ragged that the screen fills them row by row
// (both ways of filling a large outline on pixels).
canvas::Picture PatternMap()
{
    using namespace canvas;
    Picture p;
    p.setSize(QSizeF(6000, 2400));
    p.addLayer(QStringLiteral("Background"));
    const Handle areas = p.addLayer(QStringLiteral("Areas"));
    for (int i = 0; i < 8; ++i) {
        const QRectF r(100 + (i % 4) * 1450, 100 + (i / 4) * 1100, 1400, 1000);
        const double depth = i < 4 ? 20 : 350;
        QVector<QPointF> ring{r.topLeft(), r.topRight()};
        for (int k = 0; k <= 300; ++k)
            ring.push_back(QPointF(r.right() - k * r.width() / 300, r.bottom() - (k % 2) * depth));
        const Handle h = p.addArea(areas, {ring});
        Object *o = p.findForEdit(h);
        o->setTag(QStringLiteral("Area"), QStringLiteral("P%1").arg(i + 1));
        o->setTag(QStringLiteral("AreaName"), QStringLiteral("Pattern %1").arg(i + 1));
        o->setTag(QStringLiteral("AreaKind"), QStringLiteral("country"));
    }
    p.addLayer(QStringLiteral("Frame"));
    return p;
}

struct Density {
    double perMm = 0; // starts of ink along rows and columns, per pixel, times pixels per printed mm
    double share = 0; // the share of the country's pixels that are ink
    int pixels = 0;   // of the country, well inside
};

int Nearest(QRgb c)
{
    int best = -1, bestDistance = 60;
    for (int i = 0; i < int(kColours.size()); ++i) {
        const QColor k = ToQColor(kColours[size_t(i)]);
        const int d = std::max(
            {std::abs(qRed(c) - k.red()), std::abs(qGreen(c) - k.green()), std::abs(qBlue(c) - k.blue())});
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The density of each colour's pattern in `patterned`, where `solid` (the
// same drawing with plain fills) shows that colour, three pixels in.
std::array<Density, 8> Measure(const QImage &patterned, const QImage &solid, double pixelsPerMm)
{
    std::array<Density, 8> out{};
    std::array<qint64, 8> starts{}, ink{};
    const auto isInk = [&](int x, int y) { return qGray(patterned.pixel(x, y)) < 235; };
    for (int y = 3; y < solid.height() - 3; ++y)
        for (int x = 3; x < solid.width() - 3; ++x) {
            const int c = Nearest(solid.pixel(x, y));
            if (c < 0 || Nearest(solid.pixel(x - 3, y - 3)) != c || Nearest(solid.pixel(x + 3, y + 3)) != c ||
                Nearest(solid.pixel(x - 3, y + 3)) != c || Nearest(solid.pixel(x + 3, y - 3)) != c)
                continue;
            ++out[size_t(c)].pixels;
            const bool here = isInk(x, y);
            ink[size_t(c)] += here;
            starts[size_t(c)] += here && !isInk(x - 1, y);
            starts[size_t(c)] += here && !isInk(x, y - 1);
        }
    for (size_t c = 0; c < out.size(); ++c)
        if (out[c].pixels) {
            out[c].perMm = double(starts[c]) / out[c].pixels * pixelsPerMm;
            out[c].share = double(ink[c]) / out[c].pixels;
        }
    return out;
}

class PatternDensityTest : public test::ProgramWindowFixture {
protected:
    void SetUp() override
    {
        resetProgram();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        FillFontList(&FontList());
        ChooseDefaultFont(FontList());
        const QString maps = program.filePath(QStringLiteral("maps"));
        QDir().mkpath(maps);
        mapPath = QDir(maps).filePath(QStringLiteral("WLMEPatterns.mw0"));
        canvas::SavePictureFile(PatternMap(), mapPath);
        showMainWindow(QSize(1600, 1000));
        QApplication::processEvents();
        // Colour printing: each pattern keeps its colour, to be told apart.
        AppSettings().BWPrinting = false;
    }
    void TearDown() override
    {
        window.reset();
        ResetWorksheetGlobals();
    }

    // Every country filled in its colour, with its pattern or plain.
    static void Fill(canvas::Canvas &md, bool patterns)
    {
        canvas::Picture &p = md.pictureForEdit();
        int i = 0;
        for (const canvas::Object &o : p.objects()) {
            if (o.type != canvas::ObjType::Area)
                continue;
            canvas::Object *a = p.findForEdit(o.handle);
            a->transparent = false;
            a->fillColor = kColours[size_t(i)];
            a->fillPattern = patterns ? quint8(i + 1) : 0;
            ++i;
        }
        md.pictureChanged();
    }
};

} // namespace

TEST_F(PatternDensityTest, ScreenPreviewAndPaperDrawEveryPatternAlike)
{
    frmMap *w = OpenMapWorksheet(QStringLiteral("Patterns"), mapPath, QFileInfo(mapPath).size());
    ASSERT_NE(w, nullptr);
    Worksheet &ws = w->ws();
    w->pageArea->setZoom(1.0);
    QApplication::processEvents();
    // The screen page is half the printed one: its pixels per printed inch.
    const double screenDpi = 1440.0 / ws.mdMap.twipsPerPixel() / 2;

    struct Output {
        const char *name;
        double dpi;
        std::function<QImage()> draw;
    };
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("sheet.pdf"));
    const std::vector<Output> outputs{
        {"the screen at 100 %", screenDpi,
         [&] {
             w->mapView->repaint();
             return w->mapView->grab().toImage().convertToFormat(QImage::Format_RGB32);
         }},
        {"Print Preview", screenDpi,
         [&] {
             frmPrintPreview preview(ws);
             preview.setZoom(screenDpi);
             return preview.pages().at(0).convertToFormat(QImage::Format_RGB32);
         }},
        {"the PDF", 96,
         [&] {
             EXPECT_EQ(ExportWorksheetPdf(ws, pdf, PdfPages::Worksheet, AppSettings()).number, 0);
             QProcess::execute(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), pdf, tmp.filePath(QStringLiteral("page"))});
             return QImage(tmp.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
         }},
    };
    std::vector<std::array<Density, 8>> found;
    for (const Output &o : outputs) {
        Fill(ws.mdMap, false);
        const QImage solid = o.draw();
        Fill(ws.mdMap, true);
        const QImage patterned = o.draw();
        ASSERT_EQ(solid.size(), patterned.size()) << o.name;
        const QString out = qEnvironmentVariable("KARTAVEL_TEST_OUTPUT");
        if (!out.isEmpty())
            patterned.save(QDir(out).filePath(QStringLiteral("patterns-%1.png").arg(found.size())));
        found.push_back(Measure(patterned, solid, o.dpi / 25.4));
    }
    for (int pattern = 1; pattern <= 8; ++pattern) {
        SCOPED_TRACE(testing::Message() << "pattern " << pattern);
        const Density &paper = found.back()[size_t(pattern - 1)];
        ASSERT_GT(paper.pixels, 1000);
        ASSERT_GT(paper.perMm, 0.3);
        for (size_t i = 0; i + 1 < outputs.size(); ++i) {
            SCOPED_TRACE(outputs[i].name);
            const Density &d = found[i][size_t(pattern - 1)];
            ASSERT_GT(d.pixels, 200);
            // As many lines, dots or squares to the printed millimetre, give
            // or take the rounding to whole pixels.
            EXPECT_GT(d.perMm, 0.7 * paper.perMm) << d.perMm << " against " << paper.perMm;
            EXPECT_LT(d.perMm, 1.45 * paper.perMm) << d.perMm << " against " << paper.perMm;
            // Neither empty nor solid (lines are a whole pixel at least).
            EXPECT_GT(d.share, 0.5 * paper.share) << d.share << " against " << paper.share;
            EXPECT_LT(d.share, std::min(0.8, 3.0 * paper.share)) << d.share << " against " << paper.share;
        }
    }
}

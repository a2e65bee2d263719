// Worksheets with place names drawn to images in both views and compared with
// control images. The comparison is strict: one missing number, answer line
// or "Answer Key" mark fails it, which the last test proves. Set
// KARTAVEL_UPDATE_CONTROL_IMAGES=1 to write new control images after an
// intended change (and look at them).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "layout/page_painter.h"
#include "layout/place_names.h"
#include "worksheet/views.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// Printed size (twice the screen page) at 96 dots per inch.
constexpr double kScale = 2.0;
constexpr double kDpi = 96.0;
// A pixel differs when a channel moves by more than this. Rendering on one
// platform is repeatable, so only a handful of pixels may differ: the
// smallest element that matters, the number "1.", changes about 45.
constexpr int kChannelTolerance = 64;
constexpr int kAllowedPixels = 12;

QImage RenderPage(const Worksheet &ws)
{
    const double k = kScale * kDpi / kTwipsPerInch;
    QImage image(int(std::ceil(ws.picWorksheet.width * k)), int(std::ceil(ws.picWorksheet.height * k)),
                 QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    QPainter p(&image);
    p.scale(kDpi / kTwipsPerInch, kDpi / kTwipsPerInch);
    PagePaintOptions options;
    options.scale = kScale;
    PaintPage(p, ws, options);
    return image;
}

int CountDifferences(const QImage &a, const QImage &b, QImage *diff)
{
    *diff = QImage(a.size(), QImage::Format_RGB32);
    diff->fill(Qt::white);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d =
                std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                          std::abs(qBlue(la[x]) - qBlue(lb[x]))});
            if (d > kChannelTolerance) {
                ++count;
                diff->setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return count;
}

QString ControlPath(const QString &name)
{
    return SourceDir() + QStringLiteral("/tests/layout/control/") + name + QStringLiteral(".png");
}

QStringList Capitals()
{
    return {QStringLiteral("Amsterdam"), QStringLiteral("Athens"),   QStringLiteral("Berlin"),
            QStringLiteral("Bern"),      QStringLiteral("Brussels"), QStringLiteral("Dublin"),
            QStringLiteral("Lisbon"),    QStringLiteral("London"),   QStringLiteral("Madrid"),
            QStringLiteral("Paris"),     QStringLiteral("Rome"),     QStringLiteral("Vienna")};
}

class WordListRenderingTest : public WorksheetFixture {
protected:
    // A small map with a coast, two text labels and two auto numbers in the
    // "Frame" layer, where the drawing tools put them.
    static void putMap(Worksheet &ws)
    {
        canvas::Picture p;
        p.setSize(QSizeF(6000, 4000));
        canvas::Style land;
        land.filled = true;
        land.fillColor = RGBRef(235, 225, 190);
        land.lineWidth = 0.3;
        const canvas::Handle coast = p.addLayer(QStringLiteral("Coastlines"));
        p.addPolygon(coast, {{600, 700}, {2400, 500}, {2900, 1600}, {2000, 3300}, {900, 2600}}, land);
        p.addPolygon(coast, {{3500, 900}, {5400, 1200}, {5000, 3000}, {3800, 2600}}, land);
        const canvas::Handle frame = p.addLayer(QStringLiteral("Frame"));
        const auto text = [&](const QString &t, QPointF at, const QString &tagValue) {
            const canvas::Handle h =
                p.addText(frame, QRectF(at, QSizeF(1400, 500)), t, QStringLiteral("Arial"), 14);
            p.findForEdit(h)->setTag(t, tagValue);
        };
        text(QStringLiteral("Ostland"), {900, 1500}, kTextLabelTag);
        text(QStringLiteral("Westmark"), {3800, 1700}, kTextLabelTag);
        text(QStringLiteral("1"), {1800, 800}, kNumberLabelTag);
        text(QStringLiteral("2"), {4600, 2300}, kNumberLabelTag);
        ws.mdMap.setPicture(p);
        ws.mdMap.setPicFit(2);
        ws.mdMap.setPicFit(0);
        ws.mlngBaseXSize = qRound(ws.mdMap.PicXSize());
        ws.mlngBaseYSize = qRound(ws.mdMap.PicYSize());
        FitFrameToMap(ws);
    }

    Worksheet &worksheet(quint8 orientation, const QStringList &names)
    {
        Worksheet &ws = newWorksheet();
        if (orientation == kLandscape)
            ChangeOrientation(ws, kLandscape);
        putMap(ws);
        ws.lstPlaceNames = names;
        EnterWords(ws);
        EXPECT_TRUE(boxes.empty());
        return ws;
    }

    // Differing pixels against the control image (written instead when asked).
    int compare(const QString &name, const Worksheet &ws, bool *updated = nullptr)
    {
        const QImage actual = RenderPage(ws);
        const QString control = ControlPath(name);
        if (qEnvironmentVariableIntValue("KARTAVEL_UPDATE_CONTROL_IMAGES") == 1) {
            QDir().mkpath(QFileInfo(control).path());
            EXPECT_TRUE(actual.save(control));
            if (updated)
                *updated = true;
            return 0;
        }
        const QImage expected = QImage(control).convertToFormat(QImage::Format_RGB32);
        if (expected.isNull() || expected.size() != actual.size()) {
            ADD_FAILURE() << "no control image of this size: " << control.toStdString();
            return INT_MAX;
        }
        QImage diff;
        const int differing = CountDifferences(actual, expected, &diff);
        if (differing > kAllowedPixels) {
            const QString out = BinaryDir() + QStringLiteral("/layout_rendering/");
            QDir().mkpath(out);
            actual.save(out + name + QStringLiteral("_actual.png"));
            diff.save(out + name + QStringLiteral("_diff.png"));
        }
        return differing;
    }

    void expectMatches(const QString &name, const Worksheet &ws)
    {
        bool updated = false;
        const int differing = compare(name, ws, &updated);
        if (updated)
            GTEST_SKIP() << "wrote " << name.toStdString();
        EXPECT_LE(differing, kAllowedPixels)
            << name.toStdString() << ": see " << BinaryDir().toStdString() << "/layout_rendering/";
    }
};

TEST_F(WordListRenderingTest, PortraitTwelveNamesInBothViews)
{
    Worksheet &ws = worksheet(kPortrait, Capitals());
    expectMatches(QStringLiteral("names12_portrait_answer_key"), ws);
    ws.optPlaceNamesList = kShowNumbers;
    ws.chkMapLabels = {false, true};
    WorksheetView(ws);
    expectMatches(QStringLiteral("names12_portrait_worksheet"), ws);
}

TEST_F(WordListRenderingTest, LandscapeHundredNamesInBothViews)
{
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << Capitals()[i % 12] + QStringLiteral(" %1").arg(i / 12 + 1);
    Worksheet &ws = worksheet(kLandscape, names);
    expectMatches(QStringLiteral("names100_landscape_answer_key"), ws);
    ws.optPlaceNamesList = kShowNumbers;
    ws.chkMapLabels = {true, false};
    WorksheetView(ws);
    expectMatches(QStringLiteral("names100_landscape_worksheet"), ws);
}

// The comparison notices the smallest things a view can get wrong: one
// number, one answer line, the "Answer Key" mark.
TEST_F(WordListRenderingTest, OneMissingElementFailsTheComparison)
{
    if (qEnvironmentVariableIntValue("KARTAVEL_UPDATE_CONTROL_IMAGES") == 1)
        GTEST_SKIP();
    Worksheet &ws = worksheet(kPortrait, Capitals());
    ASSERT_LE(compare(QStringLiteral("names12_portrait_answer_key"), ws), kAllowedPixels);

    ws.lblNumber(1).visible = false;
    EXPECT_GT(compare(QStringLiteral("names12_portrait_answer_key"), ws), kAllowedPixels);
    ws.lblNumber(1).visible = true;
    ws.lblFooterTextFields[2].visible = false;
    EXPECT_GT(compare(QStringLiteral("names12_portrait_answer_key"), ws), kAllowedPixels);

    ws.optPlaceNamesList = kShowNumbers;
    ws.chkMapLabels = {false, true};
    WorksheetView(ws);
    ASSERT_LE(compare(QStringLiteral("names12_portrait_worksheet"), ws), kAllowedPixels);
    ws.linHorizontal(12).visible = false;
    EXPECT_GT(compare(QStringLiteral("names12_portrait_worksheet"), ws), kAllowedPixels);
    ws.linHorizontal(12).visible = true;
    ws.lblNumber(7).visible = false;
    EXPECT_GT(compare(QStringLiteral("names12_portrait_worksheet"), ws), kAllowedPixels);
}

} // namespace

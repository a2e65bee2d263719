// The pages of new worksheets drawn to images and compared with control
// images kept in the repository, so that a layout change shows as a failing
// picture rather than a silent shift. Set KARTAVEL_UPDATE_CONTROL_IMAGES=1 to
// write new control images after an intended change (and look at them).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "canvas/wmf_writer.h"
#include "image_comparison.h"
#include "layout/page_painter.h"
#include "layout/word_list_layout.h"
#include "page_image.h"
#include "test_support.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// A pixel differs when a channel moves by more than this. Rendering is the
// same from run to run on one system, so a page may differ in a few dozen
// pixels in all, and in no more than a few within any small square: one
// missing word ("Date:", "Answer Key", about 600 pixels) fails the test.
constexpr ImageTolerance kTolerance{.channel = 48, .pixels = 40, .perSquare = 6};

class PageRenderingTest : public WorksheetFixture {
protected:
    void compareWithControl(const QString &name, const Worksheet &ws)
    {
        ExpectMatchesControl(RenderPage(ws), LayoutControlPath(name), kTolerance,
                             QStringLiteral("layout_rendering"));
    }

    // A small map in the frame: sea, two land masses and a graticule.
    static void putMap(Worksheet &ws)
    {
        canvas::Picture picture;
        picture.setSize(QSizeF(6000, 4000));
        canvas::Style sea;
        sea.filled = true;
        sea.fillColor = RGBRef(210, 230, 250);
        sea.lineColor = RGBRef(210, 230, 250);
        const canvas::Handle background = picture.addLayer(QStringLiteral("Background"));
        picture.addRectangle(background, QRectF(0, 0, 6000, 4000), sea);
        canvas::Style land;
        land.filled = true;
        land.fillColor = RGBRef(235, 225, 190);
        land.lineWidth = 0.3;
        const canvas::Handle coast = picture.addLayer(QStringLiteral("Coastlines"));
        picture.addPolygon(coast, {{600, 700}, {2400, 500}, {2900, 1600}, {2000, 3300}, {900, 2600}}, land);
        picture.addPolygon(coast, {{3500, 900}, {5400, 1200}, {5000, 3000}, {3800, 2600}}, land);
        canvas::Style grid;
        grid.lineColor = RGBRef(120, 120, 160);
        grid.lineStyle = 2;
        const canvas::Handle latLong = picture.addLayer(QStringLiteral("Latitude and Longitude"));
        for (int x = 1000; x < 6000; x += 1000)
            picture.addLine(latLong, QPointF(x, 0), QPointF(x, 4000), grid);
        for (int y = 1000; y < 4000; y += 1000)
            picture.addLine(latLong, QPointF(0, y), QPointF(6000, y), grid);
        putPicture(ws, picture);
    }

    // A header picture of our own: a small globe as a metafile.
    QString globe()
    {
        canvas::WmfPaintDevice device(QSizeF(1.32, 0.894), 1440);
        {
            QPainter p(&device);
            const QRectF r(420, 30, 1230, 1230);
            p.setPen(QPen(QColor(20, 60, 140), 20));
            p.setBrush(QColor(120, 180, 240));
            p.drawEllipse(r);
            p.setBrush(QColor(90, 170, 80));
            p.drawPolygon(QPolygonF({{700, 300}, {1000, 250}, {1100, 600}, {900, 900}, {750, 700}}));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(300, 0, -300, 0));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        }
        const QString path = dir.filePath(QStringLiteral("globe.wmf"));
        Error error;
        EXPECT_TRUE(device.save(path, &error));
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PageRenderingTest, NewPortraitWorksheet)
{
    Worksheet &ws = newWorksheet();
    ASSERT_TRUE(boxes.empty());
    compareWithControl(QStringLiteral("new_portrait"), ws);
}

TEST_F(PageRenderingTest, NewLandscapeWorksheet)
{
    Worksheet &ws = newWorksheet();
    ChangeOrientation(ws, kLandscape);
    ASSERT_TRUE(boxes.empty());
    compareWithControl(QStringLiteral("new_landscape"), ws);
}

// Every header field shown, the picture, a map and a place names list.
TEST_F(PageRenderingTest, FullPortraitWorksheet)
{
    for (int i = 0; i < kHeaderFieldCount; ++i)
        put(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
    put(key::kText, QStringLiteral("Header4"), QStringLiteral("Rivers and Mountains of the World"));
    put(key::kText, QStringLiteral("Header6"),
        QStringLiteral("Find each place in the list on the map and write its number beside it. "
                       "Then colour the land green and the sea blue."));
    put(key::kVisible, QStringLiteral("Footer1"), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("1"));
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    put(key::kPicture, QStringLiteral("PicturePath"), globe());
    Worksheet &ws = newWorksheet();
    putMap(ws);
    const QStringList names{
        QStringLiteral("Amazon"),      QStringLiteral("Andes"),   QStringLiteral("Nile"),
        QStringLiteral("Himalaya"),    QStringLiteral("Danube"),  QStringLiteral("Alps"),
        QStringLiteral("Mississippi"), QStringLiteral("Rockies"), QStringLiteral("Yangtze")};
    ws.mintPlaceNameCount = qint16(names.size());
    for (int k = 1; k <= names.size(); ++k) {
        ws.lblWordList(k).setCaption(names[k - 1]);
        ws.lblWordList(k).visible = true;
        ws.lblNumber(k).visible = true;
    }
    WordListLayout(ws);
    AdjustLayout(ws);
    ASSERT_TRUE(boxes.empty());
    compareWithControl(QStringLiteral("full_portrait"), ws);
}

// Landscape with the built-in picture on the left and the instructions shown.
TEST_F(PageRenderingTest, LandscapeWithThePictureOnTheLeft)
{
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    put(key::kPicture, QStringLiteral("PictureLeft"), QStringLiteral("1"));
    put(key::kVisible, QStringLiteral("Header2"), QStringLiteral("1"));
    put(key::kVisible, QStringLiteral("Header5"), QStringLiteral("1"));
    put(key::kVisible, QStringLiteral("Header6"), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("Comments"), QStringLiteral("Quotation"));
    Worksheet &ws = newWorksheet();
    ChangeOrientation(ws, kLandscape);
    putMap(ws);
    ASSERT_TRUE(boxes.empty());
    compareWithControl(QStringLiteral("landscape_picture_left"), ws);
}

// A window with the live canvas over the frame paints the page without the map.
TEST_F(PageRenderingTest, MapCanBeLeftToTheCanvasWidget)
{
    Worksheet &ws = newWorksheet();
    putMap(ws);
    const double k = kPageImageDpi / kTwipsPerInch;
    QImage image(int(ws.picWorksheet.width * k), int(ws.picWorksheet.height * k), QImage::Format_RGB32);
    const QPoint inside(int((ws.mdMap.Left() + ws.mdMap.Width() / 2) * k), int((ws.mdMap.Top() + 100) * k));
    for (bool drawMap : {true, false}) {
        QPainter p(&image);
        p.scale(k, k);
        PagePaintOptions options;
        options.drawMap = drawMap;
        PaintPage(p, ws, options);
        p.end();
        EXPECT_EQ(image.pixelColor(inside) == QColor(Qt::white), !drawMap);
    }
}

// The comparison itself: one missing word on the page must fail it.
TEST_F(PageRenderingTest, OneMissingLabelFailsTheComparison)
{
    Worksheet &ws = newWorksheet();
    const QString control = LayoutControlPath(QStringLiteral("new_portrait"));
    ASSERT_TRUE(MatchesControl(RenderPage(ws), control, kTolerance, QStringLiteral("layout_rendering")));
    // The date field of a new worksheet is its second header field ("Date:").
    for (PageLabel *label : {&ws.lblFooterTextFields[2], &ws.lblHeaderTextFields[1]}) {
        SCOPED_TRACE(label->caption().toStdString());
        ASSERT_TRUE(label->visible);
        label->visible = false;
        EXPECT_FALSE(MatchesControl(RenderPage(ws), control, kTolerance, QString()));
        label->visible = true;
    }
}

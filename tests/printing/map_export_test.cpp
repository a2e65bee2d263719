// The framed map exported at twice the frame's size in every format, read
// back by independent readers: Qt's image and SVG readers, poppler for PDF,
// our metafile reader and libwmf's wmf2svg for the metafile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "../canvas/wmf_test_support.h"
#include "canvas/wmf_reader.h"
#include "print_fixture.h"
#include "files/worksheet_elements.h"
#include "files/worksheet_record.h"
#include "printing/map_export.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class MapExportTest : public PrintFixture {
protected:
    Worksheet &mapWorksheet()
    {
        Worksheet &ws = fullWorksheet();
        // Zoomed in and panned, so the export must follow the frame's view.
        ZoomFrame(ws, 30, false);
        PanMap(ws, PanButton::Right, 300);
        return ws;
    }
    // The export's expected size in twips: the frame after fitting, doubled.
    static QSizeF doubled(Worksheet &ws)
    {
        FitFrameToMap(ws);
        return QSizeF(2 * ws.mdMap.Width(), 2 * ws.mdMap.Height());
    }
    // What the frame shows, drawn by the canvas itself at the given size.
    static QImage reference(Worksheet &ws, QSize px)
    {
        QImage image(px, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        ws.mdMap.renderView(p, QRectF(QPointF(0, 0), QSizeF(px)));
        return image;
    }
    ExportFileChooser mOldChooser = ExportSaveDialog();
    ExportResolutionChooser mOldResolution = ExportResolutionDialog();
    void TearDown() override
    {
        ExportSaveDialog() = mOldChooser;
        ExportResolutionDialog() = mOldResolution;
        PrintFixture::TearDown();
    }
};

// A frame the teacher dragged out past the map stays as it is after every
// kind of export, and nothing the worksheet saves changes; the picture is
// the map the frame shows, without the blank beyond the map's edges.
TEST_F(MapExportTest, ExportNeverChangesTheWorksheet)
{
    for (const char *ext : {"png", "bmp", "wmf", "svg", "pdf"}) {
        SCOPED_TRACE(ext);
        Worksheet &ws = fullWorksheet();
        canvas::Canvas &md = ws.mdMap;
        const QSizeF map(md.Width(), md.Height());          // fitted to the map
        ASSERT_DOUBLE_EQ(map.height(), md.PicYSize() - 30); // the map is lower than the page allows
        md.setHeight(md.Height() + 300);                    // dragged out below the map
        const QRectF frame(md.Left(), md.Top(), md.Width(), md.Height());
        const QPointF pan(md.PicXOfs(), md.PicYOfs());
        const QByteArray saved = EncodeWorksheetRecord(BuildWorksheetRecord(ws, nullptr));
        const QString path = dir.filePath(QStringLiteral("map.") + QLatin1String(ext));
        const Error e = WriteMapPicture(ws, path, *MapExportFormatForPath(path));
        ASSERT_EQ(e.number, 0) << e.description.toStdString();
        EXPECT_EQ(QRectF(md.Left(), md.Top(), md.Width(), md.Height()), frame);
        EXPECT_EQ(QPointF(md.PicXOfs(), md.PicYOfs()), pan);
        EXPECT_EQ(EncodeWorksheetRecord(BuildWorksheetRecord(ws, nullptr)), saved);
        if (QLatin1String(ext) == QLatin1String("png")) {
            EXPECT_EQ(QImage(path).size(), (2 * map / kExportTwipsPerPixel).toSize());
        }
    }
}

TEST_F(MapExportTest, BitmapsAreTwiceTheFrameAtScreenResolution)
{
    for (const char *ext : {"png", "bmp"}) {
        SCOPED_TRACE(ext);
        Worksheet &ws = mapWorksheet();
        const QSizeF twips = doubled(ws);
        const QString path = dir.filePath(QStringLiteral("map.") + QLatin1String(ext));
        const Error e = WriteMapPicture(ws, path, *MapExportFormatForPath(path));
        ASSERT_EQ(e.number, 0) << e.description.toStdString();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(ext));
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), (twips / 15.0).toSize());
        const ImageDifference d = CompareImages(image, reference(ws, image.size()), 2);
        EXPECT_LT(d.differentShare, 0.01);
        // The shown part only: the sea and coasts are there, the hidden layers not.
        EXPECT_GT(CountColorShare(image, kCoastColor), 0.0);
    }
}

TEST_F(MapExportTest, SvgParsesAndHasTheFramesProportions)
{
    Worksheet &ws = mapWorksheet();
    const QSizeF twips = doubled(ws);
    const QString path = dir.filePath(QStringLiteral("map.svg"));
    ASSERT_EQ(WriteMapPicture(ws, path, MapExportFormat::Svg).number, 0);
    QSvgRenderer svg(path);
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF().size().toSize(), (twips / 15.0).toSize());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Its printed size is the doubled frame's: width="...mm".
    const QRegularExpression width(QStringLiteral("<svg[^>]* width=\"([\\d.]+)mm\""));
    const QRegularExpressionMatch m = width.match(text);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), twips.width() / 1440 * 25.4, 0.5);
    EXPECT_TRUE(text.contains(QStringLiteral("<path"))) << "map lines are not vectors";
    EXPECT_FALSE(text.contains(QStringLiteral("<image")));
    QImage image((twips / 15.0).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        svg.render(&p);
    }
    EXPECT_LT(CompareImages(image, reference(ws, image.size()), 4).differentShare, 0.02);
}

TEST_F(MapExportTest, PdfIsOnePageOfTwiceTheFrame)
{
    Worksheet &ws = mapWorksheet();
    const QSizeF twips = doubled(ws);
    const QString path = dir.filePath(QStringLiteral("map.pdf"));
    ASSERT_EQ(WriteMapPicture(ws, path, MapExportFormat::Pdf).number, 0);
    EXPECT_EQ(PdfPageCount(path), 1);
    const QSizeF points = PdfPageSize(path);
    EXPECT_NEAR(points.width(), twips.width() / 20, 1);
    EXPECT_NEAR(points.height(), twips.height() / 20, 1);
    // Drawn by poppler at the bitmaps' resolution, it is the framed map.
    const QImage page = PdfPageImage(path, 1, 96, dir.path());
    ASSERT_LE(std::abs(page.width() - qRound(twips.width() / 15)), 1);
    ASSERT_LE(std::abs(page.height() - qRound(twips.height() / 15)), 1);
    const QSize common = page.size().boundedTo((twips / 15.0).toSize());
    EXPECT_LT(CompareImages(page.copy(QRect(QPoint(0, 0), common)),
                            reference(ws, (twips / 15.0).toSize()).copy(QRect(QPoint(0, 0), common)), 4)
                  .differentShare,
              0.02);
}

TEST_F(MapExportTest, MetafileReadsBackHereAndInWmf2svg)
{
    Worksheet &ws = mapWorksheet();
    const QSizeF twips = doubled(ws);
    const QString path = dir.filePath(QStringLiteral("map.wmf"));
    ASSERT_EQ(WriteMapPicture(ws, path, MapExportFormat::Wmf).number, 0);
    Error error;
    const auto wmf = canvas::WmfPicture::loadFile(path, &error);
    ASSERT_TRUE(wmf) << error.description.toStdString();
    EXPECT_NEAR(wmf->sizeInches().width(), twips.width() / 1440, 0.01);
    EXPECT_NEAR(wmf->sizeInches().height(), twips.height() / 1440, 0.01);
    const QSize px = (twips / 15.0).toSize();
    QImage ours(px, QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        QPainter p(&ours);
        wmf->play(p, QRectF(QPointF(0, 0), QSizeF(px)));
    }
    EXPECT_LT(CompareImages(ours, reference(ws, px), 4).differentShare, 0.02);
    if (Wmf2svgProgram().isEmpty())
        GTEST_SKIP() << "wmf2svg is not installed";
    QString why;
    const QByteArray svg = Wmf2svg(path, &why);
    ASSERT_FALSE(svg.isEmpty()) << why.toStdString();
    // libwmf sizes its drawing by everything drawn (the parts outside the
    // clip too) and leaves open lines filled, so its picture is checked by
    // content: the coasts and the river as lines in their colours, the label.
    const QString text = QString::fromUtf8(svg);
    EXPECT_GE(text.count(QStringLiteral("<polyline")), 5);
    EXPECT_TRUE(text.contains(QStringLiteral("stroke:green")));
    EXPECT_TRUE(text.contains(QStringLiteral("stroke:blue")));
    EXPECT_TRUE(text.contains(QStringLiteral(">C</text>")));
    EXPECT_FALSE(RasteriseSvg(svg, px).isNull());
}

TEST_F(MapExportTest, CommandAsksForAFileAndHandlesCancelAndNothingOpen)
{
    ExportMap(nullptr, nullptr, MapExportFormat::Bmp);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("There is nothing to export."));
    EXPECT_EQ(boxes[0].style, box::kInformation);
    boxes.clear();

    Worksheet &ws = mapWorksheet();
    QString askedFilter, askedExt;
    ExportSaveDialog() = [&](QWidget *, const QString &filter, const QString &ext) {
        askedFilter = filter;
        askedExt = ext;
        return QString();
    };
    ExportMap(&ws, nullptr, MapExportFormat::Wmf);
    EXPECT_EQ(askedFilter, QStringLiteral("Windows Meta File (*.wmf)"));
    EXPECT_EQ(askedExt, QStringLiteral("wmf"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A folder that does not exist: said plainly, nothing written.
    ExportSaveDialog() = [&](QWidget *, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("gone/map.bmp"));
    };
    ExportMap(&ws, nullptr, MapExportFormat::Bmp);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Kartavel cannot save %1: the folder %2 does not exist.")
                  .arg(dir.filePath(QStringLiteral("gone/map.bmp")), dir.filePath(QStringLiteral("gone"))));

    // An existing file is replaced whole.
    const QString path = dir.filePath(QStringLiteral("old.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a picture");
    }
    ExportSaveDialog() = [&](QWidget *, const QString &, const QString &) { return path; };
    ExportResolutionDialog() = [](QWidget *, int current) { return std::optional<int>(current); };
    ExportMap(&ws, nullptr, MapExportFormat::Png);
    EXPECT_EQ(QImageReader(path).format(), QByteArray("png"));
}

} // namespace

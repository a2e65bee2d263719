// The framed map exported at twice the frame's size in every format, read
// back by independent readers: Qt's image and SVG readers, poppler for PDF,
// our metafile reader and libwmf's wmf2svg for the metafile.
#include <gtest/gtest.h>

#include <climits>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "../canvas/wmf_test_support.h"
#include "canvas/wmf_reader.h"
#include "print_fixture.h"
#include "files/saved_worksheet.h"
#include "files/worksheet_elements.h"
#include "files/worksheet_record.h"
#include "printing/map_export.h"
#include "settings/app_settings.h"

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

namespace {

// The SVG drawn by librsvg at `size`, on white.
QImage RsvgImage(const QString &svgPath, QSize size)
{
    const QByteArray png =
        RunTool(QStringLiteral("rsvg-convert"),
                {QStringLiteral("-w"), QString::number(size.width()), QStringLiteral("-h"),
                 QString::number(size.height()), QStringLiteral("-b"), QStringLiteral("white"), svgPath});
    return QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The sample of fills in black printing: its SVG drawn by librsvg is the
// PNG of the same frame, patterns inside their countries and the key's
// swatches, borders as dark as in the PNG.
TEST_F(MapExportTest, BlackPrintingSvgInRsvgIsThePng)
{
    const QString sample = BinaryDir() + QStringLiteral("/Samples/Fills as Answers.mw1");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "the samples are not built (target samples)";
    if (!HaveTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin; scripts/setup.sh installs it)";
    Error mapError;
    Worksheet &ws = OpenWorksheetDocument(sample, &mapError);
    ASSERT_EQ(mapError.number, 0) << mapError.description.toStdString();
    AppSettings().BWPrinting = true;
    const QString svgPath = dir.filePath(QStringLiteral("fills.svg"));
    const QString pngPath = dir.filePath(QStringLiteral("fills.png"));
    ASSERT_EQ(WriteMapPicture(ws, svgPath, MapExportFormat::Svg).number, 0);
    ASSERT_EQ(WriteMapPicture(ws, pngPath, MapExportFormat::Png, kScreenDpi).number, 0);
    const QImage png = QImage(pngPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(png.isNull());
    const QImage rsvg = RsvgImage(svgPath, png.size());
    ASSERT_EQ(rsvg.size(), png.size());
    const QString out = qEnvironmentVariable("KARTAVEL_TEST_OUTPUT");
    if (!out.isEmpty()) {
        png.save(out + QStringLiteral("/fills-bw-png.png"));
        rsvg.save(out + QStringLiteral("/fills-bw-svg-rsvg.png"));
    }
    // The same map: shrunk by eight (more than a pattern's period, which the
    // two draw at different phases), hardly a pixel (one in eighty) differs
    // by more than a light grey. A pattern is about a seventh ink, so one
    // spread over the sea fails it, and so do borders that vanish.
    const ImageTolerance same{24, png.width() * png.height() / 64 / 80, INT_MAX, 8};
    std::string why;
    EXPECT_TRUE(Within(CompareImages(png, rsvg, same), same, &why)) << why;
    // Black printing: the patterns are there, in black.
    EXPECT_GT(CountColorShare(png, kBlack, 60), 0.03);

    // A pattern that is not cut to its country, as a writer that loses the
    // clip leaves it: diagonal lines over a box of sea and land.
    QFile f(svgPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray svg = f.readAll();
    f.close();
    QByteArray lines = "<g stroke=\"#000000\" stroke-width=\"1\" fill=\"none\">";
    for (int c = -png.height(); c < png.width() / 3; c += 10)
        lines += QStringLiteral("<line x1=\"%1\" y1=\"0\" x2=\"%2\" y2=\"%3\"/>")
                     .arg(c)
                     .arg(c + png.height() / 3)
                     .arg(png.height() / 3)
                     .toLatin1();
    lines += "</g>";
    svg.replace("</svg>", lines + "</svg>");
    const QString broken = dir.filePath(QStringLiteral("unclipped.svg"));
    WriteFileBytes(broken, svg);
    EXPECT_FALSE(Within(CompareImages(png, RsvgImage(broken, png.size()), same), same));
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

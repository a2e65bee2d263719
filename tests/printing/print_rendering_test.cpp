// Print jobs written through a real QPrinter into PDF files and read back with
// poppler's tools: page count and order, orientation, the print origin, the
// print colours, the map's layers, the texts, a control image and vector output.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <unistd.h>

#include "layout/map_frame.h"
#include "layout/page_painter.h"
#include "image_comparison.h"
#include "print_fixture.h"
#include "printing/pdf_export.h"
#include "printing/print_preview.h"
#include "printing/print_rendering.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class PrintRenderingTest : public PrintFixture {
protected:
    QString printPdf(Worksheet &ws, int w, int a, const QString &name = QStringLiteral("job.pdf"))
    {
        const QString path = dir.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        ConfigurePdfPrinter(printer, path);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        const Error e = PrintData(ws, printer, w, a, AppSettings());
        EXPECT_EQ(e.number, 0) << e.description.toStdString();
        return path;
    }

    // The page drawn by PrintRoutines into an image at `dpi`, origin applied
    // as on a printer whose printable area starts at the image's corner.
    static QImage printedImage(Worksheet &ws, double dpi = 144)
    {
        const double k = dpi / 1440.0;
        QImage image(int(2 * ws.picWorksheet.width * k), int(2 * ws.picWorksheet.height * k),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const PrintOrigin origin = ComputePrintOrigin(AppSettings());
        p.scale(k, k);
        p.translate(-origin.x, -origin.y);
        PrintRoutines(p, ws, AppSettings());
        return image;
    }
};

int CountColor(const QImage &image, const QRect &area, QColor color, int tolerance = 40)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance &&
                std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// Twips of the on-screen page to pixels of printedImage at 144 dpi (origin 180, 0).
QRect PrintedRect(const QRectF &screen)
{
    const double k = 144 / 1440.0;
    return QRectF((2 * screen.left() - 180) * k, 2 * screen.top() * k, 2 * screen.width() * k,
                  2 * screen.height() * k)
        .toAlignedRect();
}

TEST_F(PrintRenderingTest, PagesComeInOrderWithOneBreakBetweenPages)
{
    struct Case {
        int w, a;
    } cases[] = {{1, 1}, {0, 2}, {3, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "W=" << c.w << " A=" << c.a);
        Worksheet &ws = fullWorksheet();
        AnswerKeyView(ws); // the design view is showing
        const QString pdf = printPdf(ws, c.w, c.a, QStringLiteral("order%1%2.pdf").arg(c.w).arg(c.a));
        ASSERT_EQ(PdfPageCount(pdf), c.w + c.a);
        for (int page = 1; page <= c.w + c.a; ++page) {
            const QString text = PdfText(pdf, page);
            EXPECT_TRUE(text.contains(QStringLiteral("Rivers of Europe"))) << "page " << page;
            EXPECT_EQ(text.contains(QStringLiteral("Answer Key")), page > c.w) << "page " << page;
        }
        EXPECT_EQ(ws.lblView, kDesignViewCaption);
    }
}

TEST_F(PrintRenderingTest, WorksheetViewIsRestoredAfterTheJob)
{
    Worksheet &ws = fullWorksheet();
    WorksheetView(ws);
    printPdf(ws, 0, 1);
    EXPECT_EQ(ws.lblView, QStringLiteral("Worksheet View"));
    EXPECT_FALSE(ws.lblFooterTextFields[2].visible);
}

TEST_F(PrintRenderingTest, NoCopiesPrintNothing)
{
    Worksheet &ws = fullWorksheet();
    printPdf(ws, 0, 0, QStringLiteral("none.pdf"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.pdf"))));
    EXPECT_EQ(ws.lblView, kDesignViewCaption);
}

TEST_F(PrintRenderingTest, OrientationFollowsTheWorksheet)
{
    Worksheet &ws = fullWorksheet();
    const QSizeF portrait = PdfPageSize(printPdf(ws, 1, 0, QStringLiteral("p.pdf")));
    EXPECT_LT(portrait.width(), portrait.height());
    ChangeOrientation(ws, kLandscape);
    const QString pdf = printPdf(ws, 1, 0, QStringLiteral("l.pdf"));
    const QSizeF landscape = PdfPageSize(pdf);
    EXPECT_GT(landscape.width(), landscape.height());
    EXPECT_TRUE(PdfText(pdf, 1).contains(QStringLiteral("Rivers of Europe")));
}

// Where the words of a page land: pdftotext's bounding boxes, in points.
QRectF WordBox(const QString &pdf, const QString &word)
{
    const QString html = QString::fromUtf8(
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">%1</word>")
            .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return {};
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

TEST_F(PrintRenderingTest, PageLandsAtThePrintOrigin)
{
    Worksheet &ws = fullWorksheet();
    const auto keyBox = [&](const QString &name) {
        return WordBox(printPdf(ws, 0, 1, name), QStringLiteral("Key"));
    };
    const QRectF plain = keyBox(QStringLiteral("plain.pdf"));
    ASSERT_FALSE(plain.isNull());
    // The mark ends at the footer line's end, 2 x 5580 twips on paper, 180
    // twips left of the layout, a quarter inch in from the paper's edge.
    EXPECT_NEAR(plain.right(), (2 * 5580 - 180 + 360) / 20.0, 1.5);

    AppSettings().LMargin = -360; // four steps right
    AppSettings().TMargin = -180; // two steps down
    const QRectF moved = keyBox(QStringLiteral("moved.pdf"));
    EXPECT_NEAR(moved.left() - plain.left(), 18.0, 0.2);
    EXPECT_NEAR(moved.top() - plain.top(), 9.0, 0.2);

    AppSettings().MarginAdjustment = true; // offsets stored, not applied
    const QRectF off = keyBox(QStringLiteral("off.pdf"));
    EXPECT_NEAR(off.left(), plain.left(), 0.05);
    EXPECT_NEAR(off.top(), plain.top(), 0.05);
}

TEST_F(PrintRenderingTest, PrintColoursReplaceThePageColoursExceptTheMarks)
{
    Worksheet &ws = fullWorksheet();
    AppSettings().TextColor = qint32(RGBRef(0, 0, 255));
    AppSettings().LineColor = qint32(RGBRef(0, 160, 0));
    AppSettings().LineWidth = 10;
    // One answer line drawn pure red.
    ws.linHorizontal(1).visible = true;
    ws.linHorizontal(1).color = kPureRed;
    const QImage image = printedImage(ws);

    const PageLabel &title = ws.lblHeaderTextFields[4];
    EXPECT_GT(CountColor(image, PrintedRect(title.rect()), QColor(0, 0, 255)), 20);
    EXPECT_EQ(CountColor(image, PrintedRect(title.rect()), QColor(0, 0, 0), 60), 0);

    const PageLabel &mark = ws.lblFooterTextFields[2];
    EXPECT_GT(CountColor(image, PrintedRect(mark.rect()), QColor(192, 0, 0), 30), 10);
    EXPECT_EQ(CountColor(image, PrintedRect(mark.rect()), QColor(0, 0, 255), 60), 0);

    const PageLine &red = ws.linHorizontal(1);
    const QRect redArea = PrintedRect(QRectF(red.x1, red.y1 - 10, red.x2 - red.x1, 20));
    EXPECT_GT(CountColor(image, redArea, QColor(204, 0, 0), 20), 50);

    const QRect footer = PrintedRect(QRectF(ws.linFooter.x1, ws.linFooter.y1 - 10, 2000, 20));
    EXPECT_GT(CountColor(image, footer, QColor(0, 160, 0), 30), 100);

    // The frame takes the line colour too.
    const canvas::Canvas &md = ws.mdMap;
    const QRect frameTop = PrintedRect(QRectF(md.Left() + 200, md.Top() - 5, md.Width() - 400, 10));
    EXPECT_GT(CountColor(image, frameTop, QColor(0, 160, 0), 30), 100);
}

TEST_F(PrintRenderingTest, HiddenAndMissingLayersAndTheBackgroundAreLeftOut)
{
    Worksheet &ws = fullWorksheet();
    const QRect frame =
        PrintedRect(QRectF(ws.mdMap.Left(), ws.mdMap.Top(), ws.mdMap.Width(), ws.mdMap.Height()));
    showLayer(ws, QStringLiteral("Rivers"), false);
    QImage image = printedImage(ws);
    EXPECT_GT(CountColor(image, frame, ToQColor(kCoastColor), 30), 100);
    EXPECT_GT(CountColor(image, frame, ToQColor(kGridColor), 30), 50);
    EXPECT_EQ(CountColor(image, frame, ToQColor(kRiverColor), 30), 0);
    EXPECT_EQ(CountColor(image, frame, ToQColor(kSeaColor), 6), 0) << "the background layer printed";

    showLayer(ws, QStringLiteral("Rivers"), true);
    image = printedImage(ws);
    EXPECT_GT(CountColor(image, frame, ToQColor(kRiverColor), 30), 30);

    // A map without a graticule layer prints the rest.
    canvas::Picture picture = ws.mdMap.picture();
    ws.mdMap.setCurrent(5);
    ASSERT_GT(ws.mdMap.FindObjectTags(QStringLiteral("Latitude and Longitude"), QStringLiteral("Layer"),
                                      canvas::Canvas::kFindLayers),
              0);
    picture.remove(ws.mdMap.Current());
    ws.mdMap.setPicture(picture);
    image = printedImage(ws);
    EXPECT_EQ(CountColor(image, frame, ToQColor(kGridColor), 30), 0);
    EXPECT_GT(CountColor(image, frame, ToQColor(kCoastColor), 30), 100);
}

// The words every shown text element puts on the page, sorted.
QStringList PageWords(const Worksheet &ws)
{
    QStringList texts;
    for (const PageLabel &l : ws.lblHeaderTextFields)
        if (l.visible && l.foreColor != kWhite)
            texts << l.caption();
    for (const PageTextBox &b : ws.txtWrapHeader)
        if (b.tag == QLatin1String("Print"))
            texts << b.text;
    for (int k = 1; k <= ws.mintPlaceNameCount; ++k)
        texts << ws.lblNumber(k).caption() << ws.lblWordList(k).caption();
    for (const PageLabel &l : ws.lblFooterTextFields)
        if (l.visible)
            texts << l.caption();
    texts << QStringLiteral("Carpathia"); // the map's text label
    QStringList words =
        texts.join(u' ').split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    words.sort();
    return words;
}

TEST_F(PrintRenderingTest, PrintedTextIsThePagesText)
{
    Worksheet &ws = fullWorksheet();
    const QString pdf = printPdf(ws, 0, 1);
    QStringList printed =
        PdfText(pdf, 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    printed.sort();
    EXPECT_EQ(printed, PageWords(ws));
}

TEST_F(PrintRenderingTest, PrintedPageMatchesTheControlImage)
{
    constexpr int kDpi = 72;
    constexpr ImageTolerance kTolerance{.channel = 48, .pixels = 12};
    Worksheet &ws = fullWorksheet();
    const QImage actual = PdfPageImage(printPdf(ws, 0, 1), 1, kDpi, dir.path());
    ASSERT_FALSE(actual.isNull());
    const QString control =
        SourceDir() + QStringLiteral("/tests/printing/control/answer_key_letter_72dpi.png");
    ExpectMatchesControl(actual, control, kTolerance, QStringLiteral("print_rendering"));
    if (UpdatingControlImages())
        return;

    // Strict enough: the smallest text on the page, one list number, counts.
    // (Its caption goes: printing shows the answer key's numbers itself.)
    ws.lblNumber(1).setCaption(QString());
    const QImage missing =
        PdfPageImage(printPdf(ws, 0, 1, QStringLiteral("missing.pdf")), 1, kDpi, dir.path());
    EXPECT_FALSE(MatchesControl(missing, control, kTolerance, QString()));
}

TEST_F(PrintRenderingTest, MapLinesAreVectorsInThePdf)
{
    Worksheet &ws = fullWorksheet();
    const QString pdf = printPdf(ws, 1, 0);
    if (!HaveTool(QStringLiteral("pdftocairo")))
        GTEST_SKIP() << "pdftocairo is not installed";
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    RunTool(QStringLiteral("pdftocairo"), {QStringLiteral("-svg"), pdf, svg});
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains("<image")) << "a bitmap on the page";
    // Coasts, river, graticule, frame, page lines: drawn as paths.
    EXPECT_GE(content.count("<path"), 10);
}

TEST_F(PrintRenderingTest, AnUnwritablePdfIsAnErrorAndLeavesNothing)
{
    Worksheet &ws = fullWorksheet();
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/job.pdf"));
    Error e = ExportWorksheetPdf(ws, missing, PdfPages::Both, AppSettings());
    EXPECT_EQ(e.number, err::kPathNotFound);
    EXPECT_FALSE(e.description.isEmpty());

    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    e = ExportWorksheetPdf(ws, dir.filePath(QStringLiteral("locked/job.pdf")), PdfPages::Both, AppSettings());
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_NE(e.number, 0);
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A good export replaces the old file whole and leaves no temporary behind.
    const QString out = dir.filePath(QStringLiteral("both.pdf"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    e = ExportWorksheetPdf(ws, out, PdfPages::Both, AppSettings());
    ASSERT_EQ(e.number, 0) << e.description.toStdString();
    EXPECT_EQ(PdfPageCount(out), 2);
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QStringList{QStringLiteral(".both.pdf*")}, QDir::Hidden | QDir::Files)
                  .size(),
              0);
}

} // namespace

namespace {

TEST_F(PrintRenderingTest, BlackPrintingPrintsNoColour)
{
    Worksheet &ws = fullWorksheet();
    const auto colourful = [&](const QString &name) {
        const QImage page = PdfPageImage(printPdf(ws, 0, 1, name), 1, 72, dir.path());
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(colourful(QStringLiteral("colour.pdf")), 100); // the mark, the coasts, the river
    AppSettings().BWPrinting = true;
    EXPECT_EQ(colourful(QStringLiteral("black.pdf")), 0);
}

} // namespace

namespace {

// The students' copy of a job gives no answer away, and the key shows every
// one: names hidden under "Show Numbers", the map's text labels and auto
// numbers hidden as the Worksheet tab says, "Answer Key" only on the key.
TEST_F(PrintRenderingTest, StudentsCopyShowsNoAnswerAndTheKeyShowsThemAll)
{
    Worksheet &ws = fullWorksheet();
    // An auto number on the map beside the text label.
    canvas::Canvas &md = ws.mdMap;
    md.setCurrent(5);
    ASSERT_GT(
        md.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), canvas::Canvas::kFindLayers), 0);
    canvas::Picture picture = md.picture();
    const canvas::Handle number = picture.addText(md.Current(), QRectF(1500, 2600, 600, 400),
                                                  QStringLiteral("47"), QStringLiteral("Arial"), 9);
    picture.findForEdit(number)->setTag(QStringLiteral("47"), QStringLiteral("NumberLabel"));
    putPicture(ws, picture);
    ws.optPlaceNamesList = 1; // "Show Numbers"
    ws.chkMapLabels = {false, false};
    AnswerKeyView(ws);

    const QString pdf = printPdf(ws, 1, 1);
    const QStringList students =
        PdfText(pdf, 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList key =
        PdfText(pdf, 2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const char *answer : {"Danube", "Rhine", "Volga", "Carpathia", "47", "Answer", "Key"}) {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(students.contains(QLatin1String(answer)));
        EXPECT_TRUE(key.contains(QLatin1String(answer)));
    }
    // The numbers of the list stay for the students to write beside.
    for (const char *n : {"1.", "2.", "3."}) {
        EXPECT_TRUE(students.contains(QLatin1String(n))) << n;
        EXPECT_TRUE(key.contains(QLatin1String(n))) << n;
    }
    EXPECT_EQ(ws.lblView, kDesignViewCaption); // the window shows what it showed
}

// Print Preview shows what prints: its sheets, drawn at the resolution they
// are shown, against the PDF of the same job drawn by poppler at the same
// resolution. Map lines a screen pixel wide must stay so (not swell into
// blots of the printer's pen width), colours and places must agree.
TEST_F(PrintRenderingTest, PreviewPagesAreThePrintedPages)
{
    constexpr int kDpi = 100;
    struct Case {
        const char *name;
        bool landscape;
        bool black;
    } const cases[] = {{"portrait colour", false, false}, {"landscape black", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet &ws = fullWorksheet();
        if (c.landscape)
            ChangeOrientation(ws, kLandscape);
        AppSettings().BWPrinting = c.black;
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        ASSERT_EQ(ExportWorksheetPdf(ws, pdf, PdfPages::Both, AppSettings()).number, 0);
        // The PDF's paper is the preview's: the program's printer's, turned.
        QPrinter paper(QPrinter::HighResolution);
        ConfigurePdfPrinter(paper, pdf);
        paper.setPageOrientation(c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const std::vector<QImage> shown =
            RenderPrintedPages(ws, paper.pageLayout(), {false, true}, AppSettings(), kDpi);
        ASSERT_EQ(shown.size(), 2u);
        for (int page = 1; page <= 2; ++page) {
            SCOPED_TRACE(page);
            const QImage printed = PdfPageImage(pdf, page, kDpi, dir.path());
            const QImage preview = shown[size_t(page - 1)].convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(preview.size(), printed.size());
            // Two renderers: poppler snaps thin lines to whole pixels and
            // places glyphs by its own hinting. Compared in 4 x 4 blocks, no
            // block may differ by more than a quarter, and on average the
            // sheets agree within a few levels of 255.
            const ImageDifference d = CompareImages(preview, printed, 4);
            EXPECT_LE(d.pixels, 12) << "mean " << d.meanDelta << ", worst square " << d.worstSquare;
            EXPECT_LE(d.worstSquare, 4);
            EXPECT_LT(d.meanDelta, 1.0);
            if (HasFailure()) {
                preview.save(dir.filePath(QStringLiteral("preview%1.png").arg(page)));
                printed.save(dir.filePath(QStringLiteral("printed%1.png").arg(page)));
                dir.setAutoRemove(false);
                ADD_FAILURE() << "pictures kept in " << dir.path().toStdString();
            }
        }
    }
}

} // namespace

/*
 * Prints worksheets in the tests and reads the printed PDFs back. RunTool runs the PDF tools as
 * child processes, and the Pdf* helpers parse what they print. PrintFixture skips its tests when
 * pdfinfo, pdftotext or pdftoppm is missing. fullWorksheet() writes the header settings, creates a
 * worksheet, fills its map through putMap() and lays out three place names. The colour constants
 * used by putMap() let CountColorShare measure each layer in a rendered page, and showLayer()
 * toggles a layer by its name.
 */
#pragma once
// Worksheets to print: a page with every header field, a small map with
// coloured layers and a text label, and three place names; and the PDF tools
// that read what was printed (poppler's pdfinfo, pdftotext, pdftoppm,
// pdftocairo), run as separate programs.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "canvas/picture.h"
#include "layout/word_list_layout.h"
#include "printing/print_rendering.h"
#include "worksheet_fixture.h"

namespace kartavel::test {

// The sea, coast, river and grid colours that putMap draws with, so rendered pages can be measured
// for each of them through CountColorShare.
inline constexpr ColorRef kSeaColor = RGBRef(200, 225, 250);
inline constexpr ColorRef kCoastColor = RGBRef(0, 140, 0);
inline constexpr ColorRef kRiverColor = RGBRef(0, 0, 230);
inline constexpr ColorRef kGridColor = RGBRef(230, 140, 0);

// Runs a program and answers its standard output ("" and a failure when it fails).
inline QByteArray RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to 60 seconds. A timeout, a crash or a nonzero exit reports stderr and returns
    // empty output, so the parsing helpers below fall back to -1 or an empty size.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// Share of the image's pixels within `tolerance` of a colour.
inline double CountColorShare(const QImage &image, ColorRef color, int tolerance = 40)
{
    const QColor c = ToQColor(color);
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Each channel must be within the tolerance, inclusive. For example, (230,180,40)
            // matches kGridColor (230,140,0) at the default of 40.
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    // A null image answers 0 instead of dividing by zero.
    return image.isNull() ? 0.0 : double(n) / (double(image.width()) * image.height());
}

inline bool HaveTool(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

inline int PdfPageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString &line : info.split(u'\n')) {
        // Reads pdfinfo's "Pages:" line; -1 when the line is absent or the tool failed.
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

inline QSizeF PdfPageSize(const QString &pdf)
{
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(QLatin1String("Page size:"))) {
            // Drops the 10 characters of "Page size:"; "595.276 x 841.89 pts (A4)" splits into
            // width parts[0] = 595.276 and height parts[2] = 841.89, with the "x" in between.
            const QStringList parts = line.mid(10).simplified().split(u' ');
            if (parts.size() >= 3)
                return QSizeF(parts[0].toDouble(), parts[2].toDouble());
        }
    }
    return {};
}

inline QString PdfText(const QString &pdf, int page)
{
    // -f and -l name the same page so only that page is extracted, and "-" sends the text to
    // standard output.
    return QString::fromUtf8(
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                 QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

// The page drawn by poppler at `dpi`.
inline QImage PdfPageImage(const QString &pdf, int page, int dpi, const QString &folder)
{
    const QString stem = folder + QStringLiteral("/page");
    // With -singlefile, pdftoppm writes stem.png with no page suffix; when it fails, the returned
    // image is null.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

class PrintFixture : public WorksheetFixture {
protected:
    void SetUp() override
    {
        WorksheetFixture::SetUp();
        // GTEST_SKIP inside SetUp skips the whole test body after the base fixture is set up.
        if (!HaveTool(QStringLiteral("pdfinfo")) || !HaveTool(QStringLiteral("pdftotext")) ||
            !HaveTool(QStringLiteral("pdftoppm")))
            GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    }

    // A worksheet as a teacher makes one: all header fields, a framed map
    // with a label, three place names.
    Worksheet &fullWorksheet()
    {
        // Makes every header field visible, then gives two of them text; the footer and date
        // settings follow.
        for (int i = 0; i < kHeaderFieldCount; ++i)
            put(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
        put(key::kText, QStringLiteral("Header4"), QStringLiteral("Rivers of Europe"));
        put(key::kText, QStringLiteral("Header6"),
            QStringLiteral("Write the number of each river beside its name on the map."));
        put(key::kVisible, QStringLiteral("Footer1"), QStringLiteral("1"));
        put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("1"));
        Worksheet &ws = newWorksheet();
        putMap(ws);
        const QStringList names{QStringLiteral("Danube"), QStringLiteral("Rhine"), QStringLiteral("Volga")};
        // The count is stored as qint16, and the word-list labels are 1-based: k runs from 1 to 3.
        ws.mintPlaceNameCount = qint16(names.size());
        for (int k = 1; k <= names.size(); ++k) {
            ws.lblWordList(k).setCaption(names[k - 1]);
            ws.lblWordList(k).visible = true;
            ws.lblNumber(k).visible = true;
            ws.linHorizontal(k).visible = false;
        }
        // Lays out the word list, then the whole page, then fits the frame to the map, in that
        // order.
        WordListLayout(ws);
        AdjustLayout(ws);
        FitFrameToMap(ws);
        return ws;
    }

    // Sea, two coasts, a river (layer "Rivers"), a graticule and the frame
    // layer holding one text label, as the map library's files are made.
    static void putMap(Worksheet &ws)
    {
        canvas::Picture picture;
        // Picture units: 6000 wide and 4000 high, matching the sea rectangle and the frame
        // outline.
        picture.setSize(QSizeF(6000, 4000));
        canvas::Style sea;
        sea.filled = true;
        sea.fillColor = kSeaColor;
        // The sea's outline has the fill colour, so only kSeaColor shows for it.
        sea.lineColor = kSeaColor;
        const canvas::Handle background = picture.addLayer(QStringLiteral("Background"));
        picture.addRectangle(background, QRectF(0, 0, 6000, 4000), sea);
        canvas::Style grid;
        grid.lineColor = kGridColor;
        grid.lineWidth = 0.6;
        const canvas::Handle latLong = picture.addLayer(QStringLiteral("Latitude and Longitude"));
        // Five vertical grid lines, at x = 1000, 2000, 3000, 4000 and 5000.
        for (int x = 1000; x < 6000; x += 1000)
            picture.addLine(latLong, QPointF(x, 0), QPointF(x, 4000), grid);
        canvas::Style river;
        river.lineColor = kRiverColor;
        river.lineWidth = 0.6;
        const canvas::Handle rivers = picture.addLayer(QStringLiteral("Rivers"));
        picture.addPolyline(rivers, {{1200, 1200}, {1700, 1900}, {2300, 2200}, {2600, 3000}}, river);
        canvas::Style coast;
        coast.lineColor = kCoastColor;
        coast.lineWidth = 0.6;
        const canvas::Handle coasts = picture.addLayer(QStringLiteral("Coastlines"));
        picture.addPolygon(coasts, {{600, 700}, {2400, 500}, {2900, 1600}, {2000, 3300}, {900, 2600}}, coast);
        picture.addPolygon(coasts, {{3500, 900}, {5400, 1200}, {5000, 3000}, {3800, 2600}}, coast);
        // The frame layer is added last; its outline rectangle is its first member and the text
        // label its second.
        const canvas::Handle frame = picture.addLayer(QStringLiteral("Frame"));
        picture.addRectangle(frame, QRectF(0, 0, 6000, 4000));
        // The label's box (3900–5100 by 1500–1900) lies within the bounds of the second coast
        // polygon.
        const canvas::Handle label = picture.addText(frame, QRectF(3900, 1500, 1200, 400),
                                                     QStringLiteral("Carpathia"), QStringLiteral("Arial"), 9);
        picture.findForEdit(label)->setTag(QStringLiteral("Carpathia"), QStringLiteral("TextLabel"));
        putPicture(ws, picture);
    }

    // Shows or hides a layer of the map as the feature list does.
    static void showLayer(Worksheet &ws, const QString &name, bool shown)
    {
        ws.mdMap.setCurrent(5);
        // ASSERT in a void function returns early, so the visibility is left untouched when no
        // layer has that name.
        ASSERT_GT(ws.mdMap.FindObjectTags(name, QStringLiteral("Layer"), canvas::Canvas::kFindLayers), 0);
        ws.mdMap.setObjVisible(shown);
    }

    // A temporary folder for each test's output files, removed together with the fixture.
    QTemporaryDir dir;
};

} // namespace kartavel::test

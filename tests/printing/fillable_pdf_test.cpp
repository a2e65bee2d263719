// The fillable PDF: its fields read back with qpdf lie on the lines the
// plain export draws, carry the list's size in Helvetica, show what is typed
// into them, and leave the page itself exactly as the plain export draws it.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "image_comparison.h"
#include "layout/map_frame.h"
#include "pdf_form.h"
#include "print_fixture.h"
#include "printing/fillable_pdf.h"
#include "printing/pdf_export.h"
#include "printing/print_commands.h"
#include "printing/map_export.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// How dark a pixel is: 0 white, 255 black.
int Ink(const QImage &image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return 255 - qGray(image.pixel(x, y));
}

// A page drawn at kDpi, read in points (y up, from the page's bottom).
class PageInPoints {
public:
    static constexpr int kDpi = 288;
    static constexpr double kPx = kDpi / 72.0;

    PageInPoints(QImage image, double heightPt) : mImage(std::move(image)), mHeight(heightPt) {}

    int inkAt(double x, double y) const
    {
        return Ink(mImage, int(std::floor(x * kPx)), int(std::floor((mHeight - y) * kPx)));
    }
    // The darkest row within `reach` points of y at column x (its y in points).
    std::optional<double> lineNear(double x, double y, double reach) const
    {
        const int col = int(std::floor(x * kPx));
        int best = -1, bestInk = 60;
        for (int row = int((mHeight - y - reach) * kPx); row <= int((mHeight - y + reach) * kPx); ++row) {
            if (Ink(mImage, col, row) > bestInk) {
                bestInk = Ink(mImage, col, row);
                best = row;
            }
        }
        if (best < 0)
            return std::nullopt;
        return mHeight - (best + 0.5) / kPx;
    }
    // Where the line through (x, y) ends going left (-1) or right (+1).
    double lineEnd(double x, double y, int direction) const
    {
        const int row = int(std::floor((mHeight - y) * kPx));
        int col = int(std::floor(x * kPx));
        const auto dark = [&](int c) {
            return std::max({Ink(mImage, c, row - 1), Ink(mImage, c, row), Ink(mImage, c, row + 1)}) > 60;
        };
        while (col > 0 && col < mImage.width() - 1 && dark(col + direction))
            col += direction;
        return (col + (direction > 0 ? 1.0 : 0.0)) / kPx;
    }
    // Whether anything is drawn within the rectangle (points).
    bool blank(double llx, double lly, double urx, double ury) const
    {
        for (int row = int((mHeight - ury) * kPx); row < int((mHeight - lly) * kPx); ++row)
            for (int col = int(llx * kPx); col < int(urx * kPx); ++col)
                if (Ink(mImage, col, row) > 60)
                    return false;
        return true;
    }

private:
    QImage mImage;
    double mHeight;
};

// Where pdftotext finds a word, in points (y down, from the page's top).
std::optional<QRectF> WordBox(const QString &pdf, const QString &word)
{
    const QString html = QString::fromUtf8(
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                          "yMax=\"([\\d.]+)\">%1</word>")
                               .arg(QRegularExpression::escape(word)))
            .match(html);
    if (!m.hasMatch())
        return std::nullopt;
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

class FillablePdfTest : public PrintFixture {
protected:
    // The fixture's worksheet with `count` place names shown as `option`
    // ("Show Numbers" gives every name an answer line).
    Worksheet &quiz(int count, int option, quint8 orientation)
    {
        Worksheet &ws = fullWorksheet();
        ws.mintPlaceNameCount = qint16(count);
        for (int k = 1; k <= count; ++k)
            ws.lblWordList(k).setCaption(QStringLiteral("Place%1").arg(k));
        ws.optPlaceNamesList = option;
        if (orientation != ws.mbytOrientation)
            ChangeOrientation(ws, orientation);
        WordListLayout(ws);
        AdjustLayout(ws);
        return ws;
    }

    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(FillablePdfTest, FieldsLieOnTheDrawnLinesInTheListsSize)
{
    struct Case {
        const char *what;
        int names;
        int option;
        quint8 orientation;
        bool classShown;
        int answerFields;
    } cases[] = {
        {"portrait, 20 lines", 20, kShowNumbers, kPortrait, true, 20},
        {"landscape, 20 lines", 20, kShowNumbers, kLandscape, true, 20},
        {"portrait, 7 lines, no class label", 7, kShowNumbers, kPortrait, false, 7},
        {"names shown: no lines to write on", 5, kShowBoth, kPortrait, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Worksheet &ws = quiz(c.names, c.option, c.orientation);
        ws.lblHeaderTextFields[2].visible = c.classShown;
        const QString plain = path(QStringLiteral("plain.pdf")), form = path(QStringLiteral("form.pdf"));
        ASSERT_EQ(ExportWorksheetPdf(ws, plain, PdfPages::Worksheet, AppSettings()).number, 0);
        const Error e = ExportFillableWorksheetPdf(ws, form, AppSettings());
        ASSERT_EQ(e.number, 0) << e.description.toStdString();

        const PdfForm f = ReadPdfForm(form);
        EXPECT_TRUE(f.needAppearances);
        EXPECT_EQ(f.defaultResourceFont, QStringLiteral("/Helvetica"));
        // The header first (the order a reader's Tab key follows); the date
        // field carries the automatic date, so there is nothing to write there.
        QStringList expected{QStringLiteral("name")};
        if (c.classShown)
            expected << QStringLiteral("class");
        expected << QStringLiteral("teacher");
        for (int k = 1; k <= c.answerFields; ++k)
            expected << QStringLiteral("answer-%1").arg(k);
        QStringList names;
        for (const PdfFormField &field : f.fields)
            names << field.name;
        EXPECT_EQ(names, expected);

        const QSizeF size = PdfPageSize(plain);
        EXPECT_EQ(size, PdfPageSize(form));
        const PageInPoints page(PdfPageImage(plain, 1, PageInPoints::kDpi, dir.path()), size.height());
        for (const PdfFormField &field : f.fields) {
            SCOPED_TRACE(field.name.toStdString());
            EXPECT_EQ(field.fieldType, QStringLiteral("/Tx"));
            EXPECT_EQ(field.flags & (1 << 12), 0) << "multiline";
            EXPECT_TRUE(field.hasAppearance);
            EXPECT_TRUE(field.onFirstPage);
            EXPECT_EQ(field.font, QStringLiteral("/Helv"));
            EXPECT_FALSE(field.tooltip.isEmpty());
            const bool answer = field.name.startsWith(QLatin1String("answer-"));
            const double labelSize =
                answer ? ws.lblNumber(1).font().size : ws.lblHeaderTextFields[0].font().size;
            EXPECT_NEAR(field.fontSize, 2 * labelSize, 0.01); // printed at twice the screen's size

            // Its bottom edge is the line drawn on the page.
            const double middle = (field.llx + field.urx) / 2;
            const std::optional<double> line = page.lineNear(middle, field.lly, 3);
            ASSERT_TRUE(line) << "no line under the field at " << field.lly;
            EXPECT_NEAR(*line, field.lly, 1.0);
            if (answer) {
                EXPECT_NEAR(page.lineEnd(middle, *line, -1), field.llx, 1.0);
                EXPECT_NEAR(page.lineEnd(middle, *line, +1), field.urx, 1.0);
            } else {
                // A header field runs along its row's rule line.
                for (double x = field.llx + 0.5; x < field.urx; x += 1)
                    ASSERT_GT(page.inkAt(x, *line), 60) << "rule line missing at x " << x;
            }
            // Nothing printed where the student writes (between its line and
            // the line above): the label stays left of it.
            EXPECT_TRUE(page.blank(field.llx, *line + 1.5, field.urx, field.ury - 1.5));
        }
        // No field covers another: a click lands in one field only.
        for (size_t i = 0; i < f.fields.size(); ++i)
            for (size_t j = i + 1; j < f.fields.size(); ++j) {
                const PdfFormField &a = f.fields[i], &b = f.fields[j];
                EXPECT_TRUE(a.urx <= b.llx + 0.01 || b.urx <= a.llx + 0.01 || a.ury <= b.lly + 0.01 ||
                            b.ury <= a.lly + 0.01)
                    << a.name.toStdString() << " overlaps " << b.name.toStdString();
            }
    }
}

TEST_F(FillablePdfTest, ThePageIsThePlainExportsAndTypedAnswersShow)
{
    Worksheet &ws = quiz(12, kShowNumbers, kPortrait);
    const QString plain = path(QStringLiteral("plain.pdf")), form = path(QStringLiteral("form.pdf"));
    ASSERT_EQ(ExportWorksheetPdf(ws, plain, PdfPages::Worksheet, AppSettings()).number, 0);
    ASSERT_EQ(ExportFillableWorksheetPdf(ws, form, AppSettings()).number, 0);

    // Without its fields, and with empty ones, the page is the plain export's.
    const QImage plainPage = PdfPageImage(plain, 1, 100, dir.path());
    ASSERT_FALSE(plainPage.isNull());
    const QString stem = dir.filePath(QStringLiteral("hidden"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-hide-annotations"), QStringLiteral("-r"), QStringLiteral("100"),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), form, stem});
    const QImage hidden = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    const ImageTolerance exact;
    std::string why;
    EXPECT_TRUE(Within(CompareImages(plainPage, hidden, exact), exact, &why)) << why;
    EXPECT_TRUE(Within(CompareImages(plainPage, PdfPageImage(form, 1, 100, dir.path()), exact), exact, &why))
        << why;

    // A student types two answers and a name; a reader that saves draws them.
    const QString filled = path(QStringLiteral("filled.pdf"));
    ASSERT_EQ(FillPdfForm(form, filled,
                          {{QStringLiteral("answer-1"), QStringLiteral("Danube")},
                           {QStringLiteral("answer-12"), QStringLiteral("Volga")},
                           {QStringLiteral("name"), QStringLiteral("Ada")}}),
              3);
    EXPECT_FALSE(PdfText(form, 1).contains(QStringLiteral("Danube")));
    const QString text = PdfText(filled, 1);
    for (const char *typed : {"Danube", "Volga", "Ada"})
        EXPECT_TRUE(text.contains(QLatin1String(typed))) << typed << " not in:\n" << text.toStdString();
    // Each on its own line: within the field, the field on the line.
    const double height = PdfPageSize(filled).height();
    for (const PdfFormField &field : ReadPdfFormFields(filled)) {
        const QString typed = field.name == QLatin1String("answer-1")    ? QStringLiteral("Danube")
                              : field.name == QLatin1String("answer-12") ? QStringLiteral("Volga")
                              : field.name == QLatin1String("name")      ? QStringLiteral("Ada")
                                                                         : QString();
        if (typed.isEmpty())
            continue;
        SCOPED_TRACE(typed.toStdString());
        const std::optional<QRectF> box = WordBox(filled, typed);
        ASSERT_TRUE(box);
        const QRectF fieldBox(QPointF(field.llx, height - field.ury), QPointF(field.urx, height - field.lly));
        EXPECT_TRUE(fieldBox.adjusted(-1, -1, 1, 1).contains(box->center()))
            << "word at " << box->x() << "," << box->y() << " field at " << fieldBox.x() << ","
            << fieldBox.y();
    }
}

TEST_F(FillablePdfTest, TheMenuCommandWritesTheChosenFileOrSaysWhyNot)
{
    const ExportFileChooser oldFile = ExportSaveDialog();
    Worksheet &ws = quiz(4, kShowNumbers, kPortrait);
    QString chosen = path(QStringLiteral("class form.pdf"));
    int asked = 0;
    ExportSaveDialog() = [&](QWidget *, const QString &filter, const QString &ext) {
        ++asked;
        EXPECT_EQ(filter, QStringLiteral("PDF Document (*.pdf)"));
        EXPECT_EQ(ext, QStringLiteral("pdf"));
        return chosen;
    };
    ExportFillablePdfCommand(&ws, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(PdfPageCount(chosen), 1);
    EXPECT_EQ(ReadPdfFormFields(chosen).size(), 4u + 3u); // four answers, name, class, teacher

    // Cancelled: nothing written, nothing said.
    const QString cancelled = chosen;
    QFile::remove(cancelled);
    chosen.clear();
    ExportFillablePdfCommand(&ws, nullptr);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    EXPECT_TRUE(boxes.empty());

    // A folder that is not there: said in a box, nothing written.
    chosen = path(QStringLiteral("gone/form.pdf"));
    ExportFillablePdfCommand(&ws, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The PDF was not written.")))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(chosen));
    ExportSaveDialog() = oldFile;
}

} // namespace

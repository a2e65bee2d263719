// The fillable PDF: its fields read back with qpdf lie on the lines the
// plain export draws (and over the map labels the sheet hides), write in the
// embedded Liberation Sans at a size that fits, and leave the page itself
// exactly as the plain export draws it. (What is typed into them, in real
// readers: pdf_clients_test.cpp.)
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "image_comparison.h"
#include "layout/map_frame.h"
#include "pdf_form.h"
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>
#include "print_fixture.h"
#include "files/saved_worksheet.h"
#include "printing/fillable_pdf.h"
#include "printing/pdf_export.h"
#include "printing/print_commands.h"
#include "printing/map_export.h"
#include "test_support.h"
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
        // Every field draws its own appearance; the form's font is embedded
        // whole, a composite font for any script.
        EXPECT_FALSE(f.needAppearances);
        EXPECT_EQ(f.defaultResourceName, QStringLiteral("/LiberationSans"));
        EXPECT_EQ(f.defaultResourceFont, QStringLiteral("/LiberationSans"));
        EXPECT_EQ(f.defaultResourceSubtype, QStringLiteral("/Type0"));
        EXPECT_TRUE(f.defaultResourceEmbedded);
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
            EXPECT_EQ(field.font, QStringLiteral("/LiberationSans"));
            EXPECT_EQ(field.fontSize, 0) << "a long answer must shrink to fit";
            EXPECT_FALSE(field.tooltip.isEmpty());
            const bool answer = field.name.startsWith(QLatin1String("answer-"));

            // Its bottom edge is the line drawn on the page.
            const double middle = (field.llx + field.urx) / 2;
            const std::optional<double> line = page.lineNear(middle, field.lly, 3);
            ASSERT_TRUE(line) << "no line under the field at " << field.lly;
            EXPECT_NEAR(*line, field.lly, 1.0);
            if (answer) {
                // From the line's start on, past its end (a long answer
                // needs the room) up to the next column's numbers.
                EXPECT_NEAR(page.lineEnd(middle, *line, -1), field.llx, 1.0);
                const double end = page.lineEnd(middle, *line, +1);
                EXPECT_GE(field.urx, end - 1.0);
                EXPECT_GE(field.urx - field.llx, 90) << "no wider than the line";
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

TEST_F(FillablePdfTest, ThePageIsThePlainExports)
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
}

TEST_F(FillablePdfTest, HiddenMapLabelsGetAFieldWhereTheyStand)
{
    // Names shown in the list, the map's label hidden: the student writes
    // the name on the map.
    Worksheet &ws = quiz(5, kShowBoth, kPortrait);
    ws.chkMapLabels[0] = false;
    const QString key = path(QStringLiteral("key.pdf")), form = path(QStringLiteral("form.pdf"));
    ASSERT_EQ(ExportWorksheetPdf(ws, key, PdfPages::AnswerKey, AppSettings()).number, 0);
    int asked = 0;
    ASSERT_EQ(ExportFillableWorksheetPdf(ws, form, AppSettings(), {}, [&] { return ++asked, true; }).number,
              0);
    EXPECT_EQ(asked, 0) << "the label is somewhere to answer";
    EXPECT_FALSE(PdfText(form, 1).contains(QStringLiteral("Carpathia"))) << "the answer shows on the sheet";

    std::vector<PdfFormField> labels;
    for (const PdfFormField &f : ReadPdfFormFields(form))
        if (f.name.startsWith(QLatin1String("label-")))
            labels.push_back(f);
    ASSERT_EQ(labels.size(), 1u);
    const PdfFormField &field = labels[0];
    EXPECT_EQ(field.name, QStringLiteral("label-1"));
    EXPECT_EQ(field.tooltip, QStringLiteral("Map label 1")) << "a tooltip must not give the answer away";
    EXPECT_EQ(field.fontSize, 0);
    EXPECT_TRUE(field.hasAppearance);
    // Where the answer key prints the label, the field lies, and it holds it whole.
    const std::optional<QRectF> word = WordBox(key, QStringLiteral("Carpathia"));
    ASSERT_TRUE(word);
    const double height = PdfPageSize(form).height();
    const QRectF fieldBox(QPointF(field.llx, height - field.ury), QPointF(field.urx, height - field.lly));
    EXPECT_TRUE(fieldBox.adjusted(-0.5, -2, 0.5, 2).contains(*word))
        << "label at " << word->x() << "," << word->y() << " " << word->width() << "x" << word->height()
        << ", field at " << fieldBox.x() << "," << fieldBox.y() << " " << fieldBox.width() << "x"
        << fieldBox.height();

    // Shown on the sheet, it is no answer and gets none.
    ws.chkMapLabels[0] = true;
    ASSERT_EQ(ExportFillableWorksheetPdf(ws, form, AppSettings()).number, 0);
    for (const PdfFormField &f : ReadPdfFormFields(form))
        EXPECT_FALSE(f.name.startsWith(QLatin1String("label-"))) << f.name.toStdString();
}

TEST_F(FillablePdfTest, ASheetWithNowhereToAnswerIsSaidBeforeWriting)
{
    Worksheet &ws = quiz(5, kShowBoth, kPortrait); // names shown, the label shown: nothing to type
    const QString form = path(QStringLiteral("form.pdf"));
    int asked = 0;
    const Error no = ExportFillableWorksheetPdf(ws, form, AppSettings(), {}, [&] { return ++asked, false; });
    EXPECT_EQ(no.number, err::kDialogCancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFileInfo::exists(form));
    EXPECT_EQ(ExportFillableWorksheetPdf(ws, form, AppSettings(), {}, [&] { return ++asked, true; }).number,
              0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadPdfFormFields(form).size(), 3u); // name, class, teacher

    // In the window: the question first; No writes nothing and says no more.
    const ExportFileChooser oldFile = ExportSaveDialog();
    const QString chosen = path(QStringLiteral("window.pdf"));
    ExportSaveDialog() = [&](QWidget *, const QString &, const QString &) { return chosen; };
    BoxRecorder sayNo(BoxAnswer::No);
    ExportFillablePdfCommand(&ws, nullptr);
    ASSERT_EQ(sayNo.boxes.size(), 1u);
    EXPECT_TRUE(sayNo.boxes[0].text.startsWith(NoAnswerFieldsWarning())) << sayNo.boxes[0].text.toStdString();
    EXPECT_EQ(sayNo.boxes[0].style & box::kYesNo, box::kYesNo);
    EXPECT_FALSE(QFileInfo::exists(chosen));
    {
        BoxRecorder sayYes(BoxAnswer::Yes);
        ExportFillablePdfCommand(&ws, nullptr);
        EXPECT_EQ(sayYes.boxes.size(), 1u);
        EXPECT_TRUE(QFileInfo::exists(chosen));
    }
    // A sheet with answer lines asks nothing.
    Worksheet &lines = quiz(5, kShowNumbers, kPortrait);
    BoxRecorder silent(BoxAnswer::No);
    ExportFillablePdfCommand(&lines, nullptr);
    EXPECT_TRUE(silent.boxes.empty());
    ExportSaveDialog() = oldFile;
}

TEST_F(FillablePdfTest, OutputsCarryTheTitleAndNoFolder)
{
    // A worksheet saved in a folder whose name must not travel: its caption
    // is the file's path.
    Worksheet &ws = quiz(4, kShowNumbers, kPortrait);
    const QString folder = path(QStringLiteral("Private Folder of Ms Smith"));
    QDir().mkpath(folder);
    WriteWorksheetPair(ws, nullptr, folder + QStringLiteral("/quiz.mw1"));
    ws.caption = folder + QStringLiteral("/quiz.mw1");
    ASSERT_EQ(DocumentTitle(ws), QStringLiteral("Rivers of Europe"));

    const auto uncompressed = [](const QString &file) {
        // qpdf writes every stream out plain, so metadata cannot hide in a compressed one.
        const QByteArray name = file.toLocal8Bit();
        QPDF q;
        q.processFile(name.constData());
        QPDFWriter w(q);
        w.setOutputMemory();
        w.setStreamDataMode(qpdf_s_uncompress);
        w.write();
        const std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(b->getBuffer()), qsizetype(b->getSize()));
    };
    const QString form = path(QStringLiteral("form.pdf")), plain = path(QStringLiteral("plain.pdf"));
    ASSERT_EQ(ExportFillableWorksheetPdf(ws, form, AppSettings()).number, 0);
    ASSERT_EQ(ExportWorksheetPdf(ws, plain, PdfPages::Both, AppSettings()).number, 0);
    std::vector<std::pair<QString, QByteArray>> outputs{{form, uncompressed(form)},
                                                        {plain, uncompressed(plain)}};
    for (const QString &pdf : {form, plain}) {
        const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Rivers of Europe\\n"))))
            << info.toStdString();
    }
    for (const MapExportFormat f :
         {MapExportFormat::Svg, MapExportFormat::Png, MapExportFormat::Wmf, MapExportFormat::Pdf}) {
        const QString out = path(QStringLiteral("map.%1").arg(int(f)));
        ASSERT_EQ(WriteMapPicture(ws, out, f).number, 0);
        outputs.emplace_back(out, f == MapExportFormat::Pdf ? uncompressed(out) : ReadFileBytes(out));
    }
    for (const auto &[file, bytes] : outputs) {
        SCOPED_TRACE(file.toStdString());
        for (const QString &secret : {QStringLiteral("Private Folder"), dir.path()}) {
            EXPECT_FALSE(bytes.contains(secret.toUtf8()));
            EXPECT_FALSE(
                bytes.contains(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)))
                << "as UTF-16";
        }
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

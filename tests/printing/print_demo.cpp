// Not a test: prints a world worksheet a teacher might hand out, as a
// worksheet page and an answer-key page, into two PDFs for screenshots.
//   print_demo MAP.mw0 OUT_FOLDER
#include <QApplication>
#include <QDir>

#include "layout/map_frame.h"
#include "layout/word_list_layout.h"
#include "printing/pdf_export.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "settings/worksheet_defaults.h"
#include "shell/batch_export.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication is built, because Qt reads it at
    // construction; the demo then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exactly two arguments, the map and the output folder; anything else exits with 2 before any
    // settings are written.
    if (argc != 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    // These header, footer and date settings are written before QueryRegistrySettings and
    // NewWorksheetOfMap are called.
    WriteTextSetting(key::kText, QStringLiteral("Header4"), QStringLiteral("Great Rivers of the World"));
    WriteTextSetting(
        key::kText, QStringLiteral("Header6"),
        QStringLiteral("Find each river on the map. Write its number from the map beside its name."));
    // Headers 0 through 6 are all set visible, including the two whose texts are set above.
    for (int i = 0; i < 7; ++i)
        WriteTextSetting(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
    WriteTextSetting(key::kVisible, QStringLiteral("Footer1"), QStringLiteral("1"));
    WriteTextSetting(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("0"));
    QueryRegistrySettings();
    Worksheet &ws = NewWorksheetOfMap(QString::fromLocal8Bit(argv[1]));

    // Auto numbers on the map (fractions of the picture), in the frame layer.
    const struct {
        const char *name;
        double x, y;
    } rivers[] = {{"Nile", 0.585, 0.47},   {"Amazon", 0.34, 0.57}, {"Mississippi", 0.25, 0.38},
                  {"Yangtze", 0.82, 0.40}, {"Danube", 0.56, 0.31}, {"Congo", 0.56, 0.57},
                  {"Ganges", 0.74, 0.43},  {"Murray", 0.90, 0.73}};
    canvas::Canvas &md = ws.mdMap;
    const QSizeF size(md.OrigWidth(), md.OrigHeight());
    // Resetting the count makes the numbers run 1 to 8 in the order of the rivers table.
    ws.mintPlaceNameCount = 0;
    for (const auto &r : rivers) {
        const int n = ++ws.mintPlaceNameCount;
        // Positions are fractions of the original picture: on a picture 10000 wide and 5000 high,
        // the Nile goes at (5850, 2350).
        const QPointF at(r.x * size.width(), r.y * size.height());
        // Each number sits in a 200 by 200 box whose corner is that point.
        md.AddObject(10, at.x(), at.y(), at.x() + 200, at.y() + 200);
        md.setObjText(QString::number(n));
        md.setObjFontName(QStringLiteral("Arial"));
        md.setObjFontSize(7);
        md.setObjTextColor(RGBRef(192, 0, 0));
        md.setObjTag(QString::number(n), QStringLiteral("NumberLabel"));
        ws.lblWordList(n).setCaption(QString::fromLatin1(r.name));
    }
    // The word list, then the page, then the frame are laid out in this order before either
    // export.
    WordListLayout(ws);
    AdjustLayout(ws);
    FitFrameToMap(ws);

    // The students' page: numbers with writing lines, no names, no mark.
    for (int k = 1; k <= ws.mintPlaceNameCount; ++k) {
        ws.lblNumber(k).visible = true;
        ws.lblWordList(k).visible = false;
        ws.linHorizontal(k).visible = true;
    }
    ws.lblFooterTextFields[2].visible = false;
    // The students' page is written first; its error is kept in e.
    Error e =
        ExportWorksheetPdf(ws, out + QStringLiteral("/worksheet.pdf"), PdfPages::Worksheet, AppSettings());
    // The answer key: names, no lines, the mark.
    for (int k = 1; k <= ws.mintPlaceNameCount; ++k) {
        ws.lblWordList(k).visible = true;
        ws.linHorizontal(k).visible = false;
    }
    ws.lblFooterTextFields[2].visible = true;
    // The answer key is written only if the first export succeeded, so e holds the first failure.
    if (!e.number)
        e = ExportWorksheetPdf(ws, out + QStringLiteral("/answer_key.pdf"), PdfPages::AnswerKey,
                               AppSettings());
    if (e.number)
        std::fprintf(stderr, "%s\n", e.description.toLocal8Bit().constData());
    // Exit code 1 means one of the exports failed, after its description is printed.
    return e.number ? 1 : 0;
}

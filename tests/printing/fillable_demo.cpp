// Not a test: a world worksheet of twenty capitals with answer lines, saved
// as a worksheet pair and exported as a fillable PDF, for the PDF client
// tests, screenshots and bench/export_fillable_pdf_timing.sh.
//   fillable_demo MAP.mw0 OUT_FOLDER [TITLE NAME,NAME,...]
// writes OUT_FOLDER/capitals.mw1 (.mw2) and capitals.pdf; a TITLE and a
// comma-separated list of names make another sheet of the same kind.
#include <QApplication>
#include <QDir>

#include <cstdio>

#include "files/saved_worksheet.h"
#include "layout/map_frame.h"
#include "layout/word_list_layout.h"
#include "printing/fillable_pdf.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/batch_export.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: fillable_demo MAP.mw0 OUT_FOLDER [TITLE NAME,NAME,...]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    WriteTextSetting(key::kText, QStringLiteral("Header4"),
                     argc == 5 ? QString::fromUtf8(argv[3]) : QStringLiteral("Capitals of the World"));
    WriteTextSetting(key::kText, QStringLiteral("Header6"),
                     QStringLiteral("Write the capital of each numbered country on its line."));
    for (int i = 0; i < 7; ++i)
        WriteTextSetting(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
    WriteTextSetting(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("0"));
    QueryRegistrySettings();
    Worksheet &ws = NewWorksheetOfMap(QString::fromLocal8Bit(argv[1]));

    // The list's longest names are among the longest capitals' names.
    QStringList capitals{"Ottawa",    "Washington, D.C.", "Mexico City", "Brasilia",     "Buenos Aires",
                         "Lima",      "London",           "Paris",       "Ouagadougou",  "Rome",
                         "Berlin",    "Moscow",           "Cairo",       "Nairobi",      "Pretoria",
                         "New Delhi", "Beijing",          "Tokyo",       "Kuala Lumpur", "Canberra"};
    // Or the names given (a sheet of another map for screenshots).
    if (argc == 5)
        capitals = QString::fromUtf8(argv[4]).split(u',');
    ws.mintPlaceNameCount = 0;
    ws.lstPlaceNames.clear();
    for (const QString &c : capitals) {
        ws.lstPlaceNames << c;
        ws.lblWordList(++ws.mintPlaceNameCount).setCaption(c);
    }
    ws.optPlaceNamesList = kShowNumbers;
    WordListLayout(ws);
    AdjustLayout(ws);
    FitFrameToMap(ws);

    const QString pair = out + QStringLiteral("/capitals.mw1");
    const QString form = out + QStringLiteral("/capitals.pdf");
    WriteWorksheetPair(ws, nullptr, pair);
    if (const Error e = ExportFillableWorksheetPdf(ws, form, AppSettings()); e.number) {
        std::fprintf(stderr, "%s\n", e.description.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

/*
 * Runs a headless export: it decides from the raw arguments whether a batch command was given,
 * checks the options, reads a saved worksheet or makes a new one from a map file, then writes a
 * PDF, a map picture or a web quiz and returns an exit code. Message boxes and program-fault
 * reports become lines on standard error through handlers installed before the worksheet is read.
 * The `exporting` flag splits those reports: ones made while reading mean a part was left out
 * (kIncomplete), and ones made while drawing mean the output is not the worksheet (kCannotWrite).
 */
#include "shell/batch_export.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

#include "content/riddles.h"
#include "files/saved_worksheet.h"
#include "layout/worksheet_setup.h"
#include "printing/fillable_pdf.h"
#include "printing/pdf_export.h"
#include "printing/web_quiz.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "printing/map_export.h"
#include "layout/map_frame.h"
#include "layout/version_b.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {

// Names IsBatchCommand looks for. The help and version names are here too, so they count as batch
// commands and reach RunBatchCommand, where parser.process answers them without a window.
const QStringList kBatchOptions{QStringLiteral("--export-pdf"), QStringLiteral("--export-map"),
                                QStringLiteral("--answer-key"), QStringLiteral("--both"),
                                QStringLiteral("--fillable"),   QStringLiteral("--export-quiz"),
                                QStringLiteral("--scorm"),      QStringLiteral("--show-answers"),
                                QStringLiteral("--help"),       QStringLiteral("-h"),
                                QStringLiteral("--help-all"),   QStringLiteral("--version"),
                                QStringLiteral("-v"),           QStringLiteral("-?")};
// Options that are batch options too (kept apart from the list above).
const QStringList kBatchOnlyOptions{QStringLiteral("--version-b")};

// Every message leaves as one line on standard error, prefixed with the program name and converted
// to the local 8-bit encoding.
void Say(const QString &line)
{
    std::fprintf(stderr, "kartavel: %s\n", line.toLocal8Bit().constData());
}

// An exit code paired with the line that explains it; the `fail` lambda in RunBatchCommand prints
// the message and returns the code.
struct Failure {
    int code;
    QString message;
};

// What a report made while the worksheet was read leaves out of the page.
QString LeftOutPart(const ErrorReport &r, const Worksheet &ws)
{
    // The two header-picture setup procedures name the picture path they failed on; any other
    // report names its procedure and description.
    if (r.procedure == QLatin1String("SetupWorksheetPicture") ||
        r.procedure == QLatin1String("SetupPictureForSavedWorksheet"))
        return QStringLiteral("the header picture %1 (%2)").arg(ws.mstrPicturePath, r.description);
    return QStringLiteral("a part of the worksheet (%1: %2)").arg(r.procedure, r.description);
}

} // namespace

// Makes a new worksheet page captioned with its catalogue index and the map file's base name, so
// "C:/maps/europe.mw0" gives a caption built from "europe".
Worksheet &NewWorksheetOfMap(const QString &mapPath)
{
    Worksheet &ws = NewWorksheetPage();
    ws.caption = CatalogueWorksheetCaption(ws.mintWorksheetIndex, QFileInfo(mapPath).completeBaseName());

    canvas::Canvas &md = ws.mdMap;
    // If loading throws, the fitting steps below never run and the exception leaves this function;
    // RunBatchCommand catches KartavelError around this call.
    md.LoadPicture(mapPath); // raises for a missing, damaged or foreign file
    FitLoadedMap(ws);
    SyncFrameOverlay(ws);
    FitFrameToMap(ws);
    // What is added to the map from now on joins the frame layer, as in the window.
    md.setCurrent(5);
    // Group select is turned on only when the map has a layer tagged "Frame"; otherwise the
    // default selection mode stays.
    if (md.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), canvas::Canvas::kFindLayers) > 0)
        md.setGroupSelect(true);
    return ws;
}

// Any argument counts, and only the part before '=' is compared, so "--export-pdf=out.pdf" matches
// "--export-pdf".
bool IsBatchCommand(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        const QString name = a.section(u'=', 0, 0);
        if (kBatchOptions.contains(name) || kBatchOnlyOptions.contains(name))
            return true;
    }
    return false;
}

// argc is taken by reference because QGuiApplication keeps and may change it.
int RunBatchCommand(int &argc, char **argv)
{
    // No window is ever shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kartavel"));
    QGuiApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                               .arg(KARTAVEL_VERSION_MAJOR)
                                               .arg(KARTAVEL_VERSION_MINOR)
                                               .arg(KARTAVEL_VERSION_REVISION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kartavel 2 map worksheets. Without options it opens its window (and the worksheet "
                       "named); with an export option it writes the file and ends, without a display.\n\n"
                       "Exit codes of an export: 0 written; 1 another failure; 2 bad or missing arguments; "
                       "3 the worksheet or map is missing, damaged or foreign; 4 the output cannot be "
                       "written; 5 written, but incomplete: a part of the worksheet (such as a header "
                       "picture that cannot be read) was left out, and standard error names it."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption exportPdf(QStringLiteral("export-pdf"),
                                       QStringLiteral("Writes the worksheet page to <pdf> and ends."),
                                       QStringLiteral("pdf"));
    const QCommandLineOption answerKey(
        QStringLiteral("answer-key"),
        QStringLiteral("With --export-pdf: the answer key instead of the worksheet."));
    const QCommandLineOption both(QStringLiteral("both"),
                                  QStringLiteral("With --export-pdf: the worksheet, then the answer key."));
    const QCommandLineOption exportMap(QStringLiteral("export-map"),
                                       QStringLiteral("Writes the framed map at twice its size to <picture> "
                                                      "(.png, .svg, .pdf, .bmp or .wmf) and ends."),
                                       QStringLiteral("picture"));
    const QCommandLineOption versionB(
        QStringLiteral("version-b"),
        QStringLiteral("With --export-pdf: version B of the worksheet made with <seed> (its window's caption "
                       "names the seed): the auto numbers and their place names dealt out anew."),
        QStringLiteral("seed"));

    const QCommandLineOption fillable(
        QStringLiteral("fillable"),
        QStringLiteral("With --export-pdf: the worksheet as a form students fill in (a text field on "
                       "every answer line and beside the header's name, date, class and teacher)."));
    const QCommandLineOption exportQuiz(
        QStringLiteral("export-quiz"),
        QStringLiteral("Writes the worksheet as a web quiz that marks itself to <page> (one .html file that "
                       "works in any browser, without a network) and ends."),
        QStringLiteral("page"));
    const QCommandLineOption scorm(
        QStringLiteral("scorm"),
        QStringLiteral("With --export-quiz: a SCORM 1.2 package (.zip) of the quiz for a class platform, "
                       "which reports the score to it."));
    const QCommandLineOption showAnswers(
        QStringLiteral("show-answers"),
        QStringLiteral("With --export-quiz: students may press \"Show answers\"."));
    parser.addOptions(
        {exportPdf, answerKey, both, exportMap, fillable, versionB, exportQuiz, scorm, showAnswers});
    parser.addPositionalArgument(QStringLiteral("worksheet"),
                                 QStringLiteral("A saved worksheet (.mw1, with its .mw2 beside it), or a map "
                                                "file (.mw0) for a new worksheet of that map."));
    parser.process(app); // --help, --version and unknown options end here

    // Turns a Failure into its printed line and its exit code, so each check below can end the run
    // in one statement.
    const auto fail = [](const Failure &f) {
        Say(f.message);
        return f.code;
    };
    const bool pdf = parser.isSet(exportPdf), map = parser.isSet(exportMap), quiz = parser.isSet(exportQuiz);
    // This check comes before the count check, so "--fillable --export-map" is reported as a
    // misplaced --fillable rather than as a count error.
    if (parser.isSet(fillable) && !pdf)
        return fail({batch_exit::kUsage, QStringLiteral("--fillable belongs to --export-pdf")});
    // Exactly one export must be set: for example --export-pdf with --export-map sums to 2 and
    // ends with kUsage.
    if (int(pdf) + int(map) + int(quiz) != 1)
        return fail({batch_exit::kUsage, QStringLiteral("give exactly one of --export-pdf, --export-map and "
                                                        "--export-quiz (see --help)")});
    // The message uses the option's own name, giving "--scorm belongs to --export-quiz" or
    // "--show-answers belongs to --export-quiz".
    for (const QCommandLineOption *o : {&scorm, &showAnswers})
        if (parser.isSet(*o) && !quiz)
            return fail({batch_exit::kUsage,
                         QStringLiteral("--%1 belongs to --export-quiz").arg(o->names().constFirst())});
    if (quiz && (parser.isSet(answerKey) || parser.isSet(both)))
        return fail({batch_exit::kUsage, QStringLiteral("--answer-key and --both belong to --export-pdf")});
    if (parser.isSet(answerKey) && parser.isSet(both))
        return fail({batch_exit::kUsage, QStringLiteral("--answer-key and --both cannot be combined")});
    if (map && (parser.isSet(answerKey) || parser.isSet(both)))
        return fail({batch_exit::kUsage, QStringLiteral("--answer-key and --both belong to --export-pdf")});
    if (parser.isSet(fillable) && (parser.isSet(answerKey) || parser.isSet(both)))
        return fail(
            {batch_exit::kUsage, QStringLiteral("--fillable makes the worksheet only: the answer key is "
                                                "not a form (leave out --answer-key and --both)")});
    std::optional<quint32> versionBSeed;
    if (parser.isSet(versionB)) {
        bool ok = false;
        // toUInt fails on text, negative numbers and anything above 4294967295; "0" parses but is
        // rejected by the zero check.
        const quint32 seed = parser.value(versionB).toUInt(&ok);
        if (!ok || seed == 0)
            return fail({batch_exit::kUsage, QStringLiteral("--version-b needs a seed, a whole number from 1 "
                                                            "to 4294967295")});
        // The seed is validated before its pairing with --export-pdf, so a bad seed is reported
        // first.
        if (!pdf)
            return fail({batch_exit::kUsage, QStringLiteral("--version-b belongs to --export-pdf")});
        versionBSeed = seed;
    }
    if (parser.positionalArguments().size() != 1)
        return fail({batch_exit::kUsage, QStringLiteral("name exactly one worksheet file (see --help)")});
    const QString input = parser.positionalArguments().constFirst();
    // The output path is the value of whichever single export option passed the count check.
    const QString output = parser.value(pdf ? exportPdf : map ? exportMap : exportQuiz);
    if (quiz) {
        const QString want = parser.isSet(scorm) ? QStringLiteral("zip") : QStringLiteral("html");
        const QString suffix = QFileInfo(output).suffix().toLower();
        // The suffix is lowercased first: "quiz.HTM" passes as htm, while "quiz.zip" without
        // --scorm fails.
        if (suffix != want && !(want == QLatin1String("html") && suffix == QLatin1String("htm")))
            return fail({batch_exit::kUsage,
                         parser.isSet(scorm)
                             ? QStringLiteral("%1: a SCORM package must end in .zip").arg(output)
                             : QStringLiteral("%1: the quiz must end in .html (or give --scorm for a .zip)")
                                   .arg(output)});
    }
    std::optional<MapExportFormat> format;
    if (map) {
        // An unknown suffix gives an empty optional; a filled one is dereferenced later when the
        // picture is written.
        format = MapExportFormatForPath(output);
        if (!format)
            return fail(
                {batch_exit::kUsage, QStringLiteral("%1: the picture must end in .png, .svg, .pdf, .bmp "
                                                    "or .wmf")
                                         .arg(output)});
    }
    const QFileInfo in(input);
    if (!in.exists())
        return fail({batch_exit::kBadInput, QStringLiteral("%1: no such file").arg(input)});
    if (!in.isFile() || !in.isReadable())
        return fail({batch_exit::kBadInput, QStringLiteral("%1: not a readable file").arg(input)});
    // Lowercased, so ".MW0" and ".MW2" are treated like their lowercase forms.
    const QString ext = in.suffix().toLower();
    if (ext == QLatin1String("mw2"))
        return fail({batch_exit::kBadInput,
                     QStringLiteral("%1: give the worksheet's settings file (.mw1), not its map picture")
                         .arg(input)});

    // Reports that the window would show become lines on standard error.
    QString reported;
    QString errorReported; // the first error report (OK and Cancel) while exporting
    bool exporting = false;
    SetMessageBoxHandler([&](const BoxRequest &r) {
        QString text = r.text;
        // Line breaks are flattened to spaces so each report stays a single standard-error line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
        Say(text);
        if (reported.isEmpty())
            reported = text;
        // Only boxes with OK and Cancel buttons shown during export count as a drawing failure.
        // Every box is answered Ok, so nothing waits for input.
        if (exporting && errorReported.isEmpty() && (r.style & 0xF) == box::kOkCancel)
            errorReported = text;
        return BoxAnswer::Ok;
    });
    SetTerminateHandler([] {});
    // Program faults become plain lines too: a report made while the worksheet
    // is read leaves that part out of the page; one made while drawing means
    // the page is not the worksheet.
    std::vector<ErrorReport> leftOut;
    // Before `exporting` is set, reports are only collected, to be named once the file is written;
    // afterwards they are printed at once and the first one marks the output as incomplete.
    SetErrorReportHandler([&](const ErrorReport &r) {
        if (!exporting) {
            leftOut.push_back(r);
            return;
        }
        const QString text = QStringLiteral("%1: %2").arg(r.procedure, r.description);
        Say(text);
        if (errorReported.isEmpty())
            errorReported = text;
    });

    // The user's settings, read only: print colours and the worksheet defaults.
    QueryRegistrySettings();
    // The auto-insert hooks are connected to the riddle and quotation pickers before any worksheet
    // is read.
    AutoInsert().RandomRiddle = RandomRiddle;
    AutoInsert().RandomQuotation = RandomQuotation;
    AutoInsert().RandomCustomQuote = RandomCustomQuote;
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/Ambertide/Kartavel");
    // Custom quotes are opened only when customqt.txt exists in the user's data folder; otherwise
    // none are loaded.
    if (QFileInfo::exists(dataFolder + QStringLiteral("/customqt.txt")))
        OpenCustomQuotes(dataFolder);

    // A map file makes a new worksheet of the map; anything else is read as
    // a saved worksheet's settings file, whose map picture must be there too.
    Worksheet *ws = nullptr;
    try {
        // A .mw0 file starts a new worksheet of that map; every other suffix goes to the
        // saved-worksheet reader.
        if (ext == QLatin1String("mw0")) {
            ws = &NewWorksheetOfMap(in.absoluteFilePath());
        } else {
            Error mapError;
            ws = &OpenWorksheetDocument(in.absoluteFilePath(), &mapError);
            // The settings file was read but its map picture was not; the message names the
            // picture path the reader would use.
            if (mapError.number)
                return fail(
                    {batch_exit::kBadInput,
                     QStringLiteral("%1: the map picture %2 cannot be read: %3")
                         .arg(input, PicturePathForReading(in.absoluteFilePath()), mapError.description)});
        }
    } catch (const KartavelError &e) {
        // Both readers' thrown errors end here as kBadInput with the error's description.
        return fail({batch_exit::kBadInput, QStringLiteral("%1: %2").arg(input, e.error().description)});
    }

    if (versionBSeed) {
        // Version B reshuffles auto numbers, so a worksheet without any is refused rather than
        // exported unchanged.
        if (!HasAutoNumbers(*ws))
            return fail({batch_exit::kBadInput,
                         QStringLiteral("%1: the worksheet has no auto numbers for a version B").arg(input)});
        MakeVersionB(*ws, *versionBSeed);
    }

    Error e;
    // Set just before the export, so every report from here on counts as a drawing failure, not a
    // left-out part.
    exporting = true;
    if (pdf && parser.isSet(fillable)) {
        // The warning callback prints the warning as a line and answers true, so an export without
        // answer fields still goes ahead.
        e = ExportFillableWorksheetPdf(*ws, output, AppSettings(), {in.absoluteFilePath()}, [] {
            Say(QStringLiteral("warning: ") + NoAnswerFieldsWarning());
            return true;
        });
    } else if (quiz) {
        e = ExportWebQuiz(*ws, output, {parser.isSet(showAnswers), parser.isSet(scorm)}, AppSettings(),
                          {in.absoluteFilePath()}, [] {
                              Say(QStringLiteral("warning: ") + NoQuizAnswersWarning());
                              return true;
                          });
    } else if (pdf) {
        // --both is tested first; --answer-key and --both together were already refused, so the
        // order only matters for readability.
        const PdfPages pages = parser.isSet(both)        ? PdfPages::Both
                               : parser.isSet(answerKey) ? PdfPages::AnswerKey
                                                         : PdfPages::Worksheet;
        e = ExportWorksheetPdf(*ws, output, pages, AppSettings(), {in.absoluteFilePath()});
    } else {
        // The map is written at kScreenDpi in the format the output suffix chose.
        e = WriteMapPicture(*ws, output, *format, kScreenDpi, {in.absoluteFilePath()});
    }
    // A write error outranks everything else and ends with kCannotWrite and the exporter's
    // description.
    if (e.number)
        return fail({batch_exit::kCannotWrite, e.description});
    // A step that failed while drawing (the map, a picture) leaves a page
    // that is not the worksheet: a script must not take it for done.
    if (!errorReported.isEmpty())
        return fail(
            {batch_exit::kCannotWrite,
             QStringLiteral("%1 is incomplete: a part of the worksheet could not be drawn").arg(output)});
    if (!leftOut.empty()) {
        QStringList parts;
        for (const ErrorReport &r : leftOut)
            parts << LeftOutPart(r, *ws);
        // Each left-out part is described by LeftOutPart and joined with "; ", giving one line
        // such as "out.pdf is incomplete: it was written without the header picture …".
        return fail({batch_exit::kIncomplete, QStringLiteral("%1 is incomplete: it was written without %2")
                                                  .arg(output, parts.join(QStringLiteral("; ")))});
    }
    return batch_exit::kOk;
}

} // namespace kartavel

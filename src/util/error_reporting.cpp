/*
 * Shows the program's error reports and keeps the process-wide handlers and failure count they
 * use. ErrorScope::handle counts each failure, then sends it to TellFileProblem when forUser,
 * otherwise to ReportError. ReportError drops printer numbers, shows the disk text for 3043, and
 * passes everything else to an installed report handler or to a box built from ErrorReportText.
 * The handlers and counter are function-local statics created on first use; each Set function
 * swaps in a new handler and returns the one it replaced.
 */
#include "util/error_reporting.h"

#include <QStringList>
#include <cstdlib>

#include "util/message_box.h"

namespace kartavel {
namespace {
// Empty until SetTerminateHandler installs one, so ReportError falls back to ending the process.
TerminateHandler &Terminate()
{
    static TerminateHandler handler;
    return handler;
}
ErrorReportHandler &ReportHandler()
{
    static ErrorReportHandler handler;
    return handler;
}
} // namespace

QString ErrorReportText(const QString &module, const QString &procedure, qint32 number,
                        const QString &description, qint16 line)
{
    const QStringList lines{
        QStringLiteral("An error has occurred in the application. Click OK and the") + QString(15, u' '),
        QStringLiteral("application will attempt to continue. Or click Cancel to exit."),
        // The program has no maker to write to: the report says what to pass on.
        QStringLiteral("Please write down what you were doing and the error information below, "),
        QStringLiteral("and pass them on to whoever looks after this program for you."),
        QString(),
        QStringLiteral("Version: %1.%2.%3")
            .arg(KARTAVEL_VERSION_MAJOR)
            .arg(KARTAVEL_VERSION_MINOR)
            .arg(KARTAVEL_VERSION_REVISION),
        QStringLiteral("Error: %1").arg(number),
        QStringLiteral("Description: ") + description,
        QStringLiteral("Module: ") + module,
        QStringLiteral("Procedure: ") + procedure,
        QStringLiteral("Line: %1").arg(line),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString DiskErrorText()
{
    const QStringList lines{
        QStringLiteral("An internal disk or drive failure prevents reading from or writing to the disk."),
        QString(),
        QStringLiteral("Possible causes: "),
        QString(),
        QStringLiteral("You tried to use a network drive, and the network is temporarily busy, or "
                       "you're no longer connected to the network. Check the network connection, and "
                       "then try the operation again. "),
        QString(),
        QStringLiteral("The disk or drive has failed."),
        QString(),
        QStringLiteral("Also check that you have read and write access to the currently loaded database."),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void ReportDiskError()
{
    ShowMessageBox(DiskErrorText(), box::kOkOnly | box::kInformation, kAppTitle);
}

void ReportError(const QString &module, const QString &procedure, qint32 number, const QString &description,
                 qint16 line)
{
    switch (number) {
    case err::kPrinterPropertyInPage:
    case err::kPrinterError:
    case err::kPrinterUnsupported:
    // Printer numbers show nothing, though ErrorScope has already counted the failure.
    case err::kPrinterInfo: return;
    case err::kDiskOrNetwork: ReportDiskError(); return;
    default: break;
    }
    // With a report handler installed no box appears, so Cancel, and with it the terminate path,
    // can never be reached.
    if (ReportHandler()) {
        ReportHandler()(ErrorReport{module, procedure, number, description, line});
        return;
    }
    const QString text = ErrorReportText(module, procedure, number, description, line);
    if (ShowMessageBox(text, box::kOkCancel | box::kInformation | box::kEscapeMeansOk, kAppTitle) ==
        BoxAnswer::Cancel) {
        // Cancel ends the program: the installed handler (the main window's
        // quit path) asks about unsaved work first and may return.
        if (Terminate())
            Terminate()();
        else
            std::_Exit(0);
    }
}

void TellFileProblem(const Error &e)
{
    ShowMessageBox(e.description, box::kOkOnly | box::kExclamation, kAppTitle);
}

ErrorReportHandler SetErrorReportHandler(ErrorReportHandler handler)
{
    // The old handler is moved out before the new one goes in, so a caller can restore it later by
    // passing it back.
    ErrorReportHandler old = std::move(ReportHandler());
    ReportHandler() = std::move(handler);
    return old;
}

TerminateHandler SetTerminateHandler(TerminateHandler handler)
{
    TerminateHandler old = std::move(Terminate());
    Terminate() = std::move(handler);
    return old;
}

namespace {
quint64 &FailedSteps()
{
    static quint64 count = 0;
    return count;
}
} // namespace

quint64 FailedStepCount()
{
    return FailedSteps();
}

void ErrorScope::handle(const Error &e, qint16 line)
{
    // A quiet cancel counts neither in this scope nor in FailedStepCount; in a scope without
    // quietOnCancel, 32755 is reported like any other failure.
    if (e.number == err::kDialogCancelled && mQuietOnCancel) {
        mCancelled = true;
        return;
    }
    // Both counters go up before telling, so forUser failures count as failed steps too.
    ++mFailures;
    ++FailedSteps();
    if (e.forUser) {
        TellFileProblem(e);
        return;
    }
    ReportError(mModule, mProcedure, e.number, e.description, line);
}

} // namespace kartavel

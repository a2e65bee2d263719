#pragma once
// The one error report of the program and the "report, then go on with the
// next step" convention that every procedure follows.
#include <QString>
#include <functional>
#include <utility>

#include "util/error.h"

namespace kartavel {

inline const QString kAppTitle = QStringLiteral("Kartavel 2");
// The footer notice of a new worksheet until the teacher writes their own.
inline const QString kDefaultNotice = QStringLiteral("Made with Kartavel 2");

// The text of the report (lines joined by CR LF, none after the last).
QString ErrorReportText(const QString &module, const QString &procedure, qint32 number,
                        const QString &description, qint16 line);
QString DiskErrorText();

// Shows the report; returns when the user chooses OK, ends the program on
// Cancel (through the terminate handler, which may ask and return). Esc and the box's close button count as
// OK: a key pressed to get rid of a box must not end the program and drop every open worksheet. Printer
// errors show nothing; 3043 shows the disk text instead.
void ReportError(const QString &module, const QString &procedure, qint32 number, const QString &description,
                 qint16 line = 0);
void ReportDiskError();

// One report as the program makes it, for a run without a window.
struct ErrorReport {
    QString module;
    QString procedure;
    qint32 number = 0;
    QString description;
    qint16 line = 0;
};
// Where reports go instead of the box (the command line says them in its own
// words, and nothing there can be cancelled); an empty handler restores the
// box. Answers the handler it replaces.
using ErrorReportHandler = std::function<void(const ErrorReport &)>;
ErrorReportHandler SetErrorReportHandler(ErrorReportHandler handler);

// A problem the teacher can act on (Error::forUser): its plain sentence in
// a box with OK only; it is no program fault and offers no way out.
void TellFileProblem(const Error &e);

// How the program ends when the user cancels a report. Tests replace it;
// the main window puts its own quit path (the unsaved-changes questions)
// here. A handler that returns lets the program go on.
using TerminateHandler = std::function<void()>;
TerminateHandler SetTerminateHandler(TerminateHandler handler);

// How many steps of any ErrorScope have failed so far in this run. Work that
// must be whole (a file written for the teacher) compares it before and
// after drawing: a step that failed on the way leaves an incomplete page.
quint64 FailedStepCount();

// Runs the statements of one procedure. Each step that fails (throws a
// KartavelError, or any std::exception) is reported with the scope's module,
// procedure and the step's line number, and the procedure goes on with the
// next step. A failure marked forUser is told in its plain sentence instead
// (TellFileProblem). A procedure that must leave after a failure tests the
// result:
//
//     ErrorScope es(u"frmMenu"_s, u"Load"_s);
//     es.step(1, [&] { QueryRegistrySettings(); });
//     if (!es.step(2, [&] { ... })) return;
//
// A scope that shows a file dialog ignores error 32755 (cancelled) quietly
// when made with quietOnCancel; `cancelled()` then tells the caller to leave.
class ErrorScope {
public:
    ErrorScope(QString module, QString procedure, bool quietOnCancel = false)
        : mModule(std::move(module)), mProcedure(std::move(procedure)), mQuietOnCancel(quietOnCancel)
    {
    }

    // Line 0 is the number for procedures that do not number their steps.
    template <typename F> bool step(qint16 line, F &&f)
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const KartavelError &e) {
            handle(e.error(), line);
        } catch (const std::bad_alloc &) {
            handle(Error{err::kOutOfMemory, DescriptionOf(err::kOutOfMemory)}, line);
        } catch (const std::exception &e) {
            handle(Error{err::kInvalidProcedureCall, QString::fromUtf8(e.what())}, line);
        }
        return false;
    }
    template <typename F> bool step(F &&f) { return step(0, std::forward<F>(f)); }

    bool failed() const { return mFailures > 0; }
    bool cancelled() const { return mCancelled; }
    const QString &module() const { return mModule; }
    const QString &procedure() const { return mProcedure; }

private:
    void handle(const Error &e, qint16 line);

    QString mModule;
    QString mProcedure;
    bool mQuietOnCancel;
    bool mCancelled = false;
    int mFailures = 0;
};

} // namespace kartavel

/*
 * Runs "Export as Web Quiz": a replaceable chooser shows the options dialog, a save dialog asks
 * for a .html or .zip path to match, and ExportWebQuiz writes the file under a wait cursor. The
 * chooser is a static std::function returned by reference, so a caller may assign a different one.
 * The warning callback lifts the wait cursor while its question box is open.
 */
#include "printing/web_quiz_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "help/help_system.h"
#include "printing/map_export.h"
#include "settings/app_settings.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "worksheet/worksheet.h"

namespace kartavel {

WebQuizOptionsChooser &ExportWebQuizDialog()
{
    // The chooser is built once, on the first call. Each call of the lambda builds a fresh dialog,
    // and widgets handed to its layouts are deleted along with it.
    static WebQuizOptionsChooser chooser = [](QWidget *parent) -> std::optional<WebQuizOptions> {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("dlgExportWebQuiz"));
        dialog.setWindowTitle(QStringLiteral("Export as Web Quiz"));
        auto *intro = new QLabel(QStringLiteral(
            "The students' sheet as a page that marks itself in any browser: students type the names "
            "(or find places on the map) and press Check."));
        intro->setWordWrap(true);
        auto *kind = new QGroupBox(QStringLiteral("Save as"));
        auto *page = new QRadioButton(QStringLiteral("One &web page (.html): open it, copy it, upload it"));
        page->setObjectName(QStringLiteral("optWebPage"));
        auto *scorm = new QRadioButton(
            QStringLiteral("&SCORM package (.zip) that reports the score to a class platform"));
        scorm->setObjectName(QStringLiteral("optScorm"));
        // A plain page is the default. The two radio buttons share one group box, so checking one
        // unchecks the other.
        page->setChecked(true);
        auto *kindLayout = new QVBoxLayout(kind);
        kindLayout->addWidget(page);
        kindLayout->addWidget(scorm);
        auto *show = new QCheckBox(QStringLiteral("Students may press \"Show &answers\""));
        show->setObjectName(QStringLiteral("chkShowAnswers"));
        auto *buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog,
                         [] { help::ShowTopic(help::kTopicWebQuiz); });
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(intro);
        layout->addWidget(kind);
        layout->addWidget(show);
        layout->addWidget(buttons);
        help::InstallHelpKey(&dialog, help::kTopicWebQuiz);
        // The dialog is at least 480 pixels wide, and its height comes from the size hint.
        dialog.resize(dialog.sizeHint().expandedTo(QSize(480, 0)));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Field order follows WebQuizOptions: showAnswers first, then scorm.
        return WebQuizOptions{show->isChecked(), scorm->isChecked()};
    };
    return chooser;
}

void ExportWebQuizCommand(Worksheet *ws, QWidget *parent)
{
    // Without a worksheet the user is told so, and no options dialog opens.
    if (!ws) {
        ShowMessageBox(QStringLiteral("There is nothing to export."), box::kInformation, kAppTitle);
        return;
    }
    const std::optional<WebQuizOptions> options = ExportWebQuizDialog()(parent);
    if (!options)
        return;
    const QString path =
        options->scorm
            ? ExportSaveDialog()(parent, QStringLiteral("SCORM Package (*.zip)"), QStringLiteral("zip"))
            : ExportSaveDialog()(parent, QStringLiteral("Web Page (*.html)"), QStringLiteral("html"));
    // An empty path ends the command with nothing written and no message.
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Called only from inside ExportWebQuiz, under the wait cursor. It restores the cursor for the
    // question and sets it again afterwards, so the override stays balanced with the restore that
    // follows the export.
    const auto writeAnyway = [] {
        QApplication::restoreOverrideCursor();
        const bool yes = ShowMessageBox(NoQuizAnswersWarning() + QStringLiteral("\n\nWrite it all the same?"),
                                        box::kYesNo | box::kExclamation, kAppTitle) == BoxAnswer::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    };
    const Error e = ExportWebQuiz(*ws, path, *options, AppSettings(), {}, writeAnyway);
    QApplication::restoreOverrideCursor();
    // A declined warning comes back as kDialogCancelled and is not reported as a failure.
    if (e.number == err::kDialogCancelled)
        return;
    // Any other error is shown as its description after a fixed lead-in.
    if (e.number)
        ShowMessageBox(QStringLiteral("The quiz was not written. ") + e.description, box::kExclamation,
                       kAppTitle);
}

} // namespace kartavel

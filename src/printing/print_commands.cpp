/*
 * Menu commands that first check for an open worksheet, then drive a dialog and an export: the
 * print preview, Export as PDF and Export as Fillable PDF. The page chooser lives in a static
 * std::function returned by reference, so it can be swapped for another function; the save dialog
 * is reached the same way through ExportSaveDialog. Both exports show a wait cursor while writing
 * and report an error in a message box that begins with the same sentence.
 */
#include "printing/print_commands.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "printing/fillable_pdf.h"
#include "printing/map_export.h"
#include "printing/print_options_dialog.h"
#include "printing/print_preview.h"
#include "printing/print_rendering.h"
#include "printing/printer.h"
#include "settings/app_settings.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "worksheet/worksheet.h"

namespace kartavel {

void ShowPrintPreview(Worksheet *ws, QWidget *parent)
{
    if (!ws) {
        ShowMessageBox(QStringLiteral("There is nothing to print."), box::kInformation, kAppTitle);
        return;
    }
    frmPrintPreview dialog(*ws, parent);
    // At most 1200 by 800, shrunk in either dimension to the parent's size when the parent is
    // smaller.
    dialog.resize(QSize(1200, 800).boundedTo(parent ? parent->size() : QSize(1200, 800)));
    // Printing goes through Print Options, so the copies are the ones it shows.
    if (dialog.exec() == frmPrintPreview::kPrintRequested)
        ShowPrintOptions(parent);
}

PdfPagesChooser &ExportPdfPagesDialog()
{
    // Built on the first call; assigning to the returned reference replaces the chooser for every
    // later call.
    static PdfPagesChooser chooser = [](QWidget *parent) -> std::optional<PdfPages> {
        QDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Export as PDF"));
        // Created without a parent; adding them to the dialog's layout reparents them, so they are
        // deleted with the stack-held dialog.
        auto *worksheet = new QRadioButton(QStringLiteral("&Worksheet"));
        auto *answerKey = new QRadioButton(QStringLiteral("&Answer Key"));
        auto *both = new QRadioButton(QStringLiteral("Worksheet a&nd Answer Key"));
        // Both is preselected, so OK without a click writes both pages.
        both->setChecked(true);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(worksheet);
        layout->addWidget(answerKey);
        layout->addWidget(both);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Radio buttons sharing a parent are mutually exclusive, so at most one is checked; Both
        // is what remains.
        return worksheet->isChecked()   ? PdfPages::Worksheet
               : answerKey->isChecked() ? PdfPages::AnswerKey
                                        : PdfPages::Both;
    };
    return chooser;
}

void ExportPdfCommand(Worksheet *ws, QWidget *parent)
{
    if (!ws) {
        ShowMessageBox(QStringLiteral("There is nothing to export."), box::kInformation, kAppTitle);
        return;
    }
    // The pages are asked for before the file name, so cancelling either dialog writes nothing.
    const std::optional<PdfPages> pages = ExportPdfPagesDialog()(parent);
    if (!pages)
        return;
    const QString path =
        ExportSaveDialog()(parent, QStringLiteral("PDF Document (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // The cursor is restored before any message box, so the user never answers a box under a wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Error e = ExportWorksheetPdf(*ws, path, *pages, AppSettings());
    QApplication::restoreOverrideCursor();
    if (e.number)
        ShowMessageBox(QStringLiteral("The PDF was not written. ") + e.description, box::kExclamation,
                       kAppTitle);
}

void ExportFillablePdfCommand(Worksheet *ws, QWidget *parent)
{
    if (!ws) {
        ShowMessageBox(QStringLiteral("There is nothing to export."), box::kInformation, kAppTitle);
        return;
    }
    const QString path =
        ExportSaveDialog()(parent, QStringLiteral("PDF Document (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Asked before anything is written: a colour-in sheet makes a form with
    // nothing to answer in, which the teacher may not mean to hand out.
    const auto writeAnyway = [] {
        // The wait cursor is dropped while the question is on screen and set again afterwards, so
        // the override stays balanced with the single restore after the export.
        QApplication::restoreOverrideCursor();
        const bool yes =
            ShowMessageBox(NoAnswerFieldsWarning() + QStringLiteral("\n\nWrite it all the same?"),
                           box::kYesNo | box::kExclamation, kAppTitle) == BoxAnswer::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    };
    const Error e = ExportFillableWorksheetPdf(*ws, path, AppSettings(), {}, writeAnyway);
    QApplication::restoreOverrideCursor();
    // A write the user declined is not an error worth a box.
    if (e.number == err::kDialogCancelled)
        return;
    if (e.number)
        ShowMessageBox(QStringLiteral("The PDF was not written. ") + e.description, box::kExclamation,
                       kAppTitle);
}

} // namespace kartavel

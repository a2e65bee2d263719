/*
 * Builds and shows the open and save file dialogs described by a FileDialogRequest. ShowFileDialog
 * sends each request either to a handler kept in a function-local static, which
 * SetFileDialogHandler swaps, or to ShowReal. ShowReal builds the dialog with MakeFileDialog and
 * runs it modally. An empty path from either route becomes a cancellation error. QtFilter turns
 * the pipe-separated filter text into the form QFileDialog reads.
 */
#include "util/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "util/error.h"

namespace kartavel {
namespace {
FileDialogHandler &Handler()
{
    static FileDialogHandler handler;
    return handler;
}

QString ShowReal(const FileDialogRequest &r)
{
    // The unique_ptr deletes the dialog on every return from ShowReal, whether the dialog was
    // accepted or not.
    std::unique_ptr<QFileDialog> dialog(MakeFileDialog(r, QApplication::activeWindow()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}
} // namespace

QFileDialog *MakeFileDialog(const FileDialogRequest &r, QWidget *parent)
{
    // A folder that is not there would be offered as the file's name.
    const QString folder = !r.folder.isEmpty() && QFileInfo(r.folder).isDir() ? r.folder : QDir::homePath();
    auto *dialog = new QFileDialog(parent, r.title, folder, QtFilter(r.filter));
    dialog->setAcceptMode(r.mode == FileDialogRequest::Save ? QFileDialog::AcceptSave
                                                            : QFileDialog::AcceptOpen);
    // Open mode accepts only an existing file; Save mode accepts any name, so a new file can be
    // made.
    dialog->setFileMode(r.mode == FileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(r.defaultExtension);
    if (!r.promptOverwrite)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setDirectory(folder);
    // Only a plain name goes in the box; the folder is the dialog's.
    QString name = r.fileName;
    // A slash would be read as a folder inside the dialog's folder, so "Maps/Europe" is offered as
    // "Maps-Europe".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The extension is added only in Save mode and only when it is missing, ignoring case: "Quiz"
    // with "mw1" gives "Quiz.mw1", but "Quiz.MW1" is left alone.
    if (r.mode == FileDialogRequest::Save && !name.isEmpty() && !r.defaultExtension.isEmpty() &&
        !name.endsWith(QLatin1Char('.') + r.defaultExtension, Qt::CaseInsensitive))
        name += QLatin1Char('.') + r.defaultExtension;
    dialog->selectFile(r.mode == FileDialogRequest::Save ? name : QString());
    if (!r.places.isEmpty()) {
        QList<QUrl> side = dialog->sidebarUrls();
        for (const QString &place : r.places) {
            // cleanPath makes "/a/b/" and "/a/b" the same URL, so a folder is not listed twice;
            // only folders that exist are added.
            const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(place));
            if (QFileInfo(place).isDir() && !side.contains(url))
                side << url;
        }
        dialog->setSidebarUrls(side);
    }
    return dialog;
}

QString QtFilter(const QString &classicFilter)
{
    const QStringList parts = classicFilter.split(u'|');
    QStringList out;
    // The text is read in description/pattern pairs; a last description without a pattern is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // For example, "Worksheets|*.mw1;*.mw2" gives "Worksheets (*.mw1 *.mw2)".
        QString description = parts[i];
        // Qt reads the patterns from the parentheses; make sure they are there.
        if (!description.contains(u'('))
            description += QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

QString ShowFileDialog(const FileDialogRequest &request)
{
    // An installed handler always replaces the real dialog, and an empty answer from either one
    // counts as a cancel.
    const QString path = Handler() ? Handler()(request) : ShowReal(request);
    if (path.isEmpty())
        Raise(err::kDialogCancelled, DescriptionOf(err::kDialogCancelled));
    return path;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    // The previous handler is returned so that a test can put it back when it is done.
    FileDialogHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

} // namespace kartavel

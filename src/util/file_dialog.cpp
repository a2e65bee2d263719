#include "util/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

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
    QFileDialog dialog(QApplication::activeWindow(), r.title, r.folder, QtFilter(r.filter));
    dialog.setAcceptMode(r.mode == FileDialogRequest::Save ? QFileDialog::AcceptSave
                                                           : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.mode == FileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(r.defaultExtension);
    if (!r.promptOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString QtFilter(const QString &classicFilter)
{
    const QStringList parts = classicFilter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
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
    const QString path = Handler() ? Handler()(request) : ShowReal(request);
    if (path.isEmpty())
        Raise(err::kDialogCancelled, DescriptionOf(err::kDialogCancelled));
    return path;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

} // namespace kartavel

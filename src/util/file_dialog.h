#pragma once
// The common open and save dialogs, through one seam so that tests can
// answer them instead of a user.
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace kartavel {

struct FileDialogRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    QString title;
    // Classic filter text: "Description|pattern" pairs joined by "|",
    // e.g. "Worksheet Files (*.mw1)|*.mw1".
    QString filter;
    // Added to a name typed without an extension, e.g. "mw1".
    QString defaultExtension;
    // Save: ask before replacing an existing file.
    bool promptOverwrite = true;
    // The folder the dialog starts in (home when it does not exist) and the
    // name it offers (none when empty).
    QString folder;
    QString fileName;
    // Folders the dialog's side bar offers besides its usual places.
    QStringList places;
};

// The real dialog of a request, not yet shown: started in the request's
// folder with its name in the name box. Callers exec() it.
QFileDialog *MakeFileDialog(const FileDialogRequest &request, QWidget *parent);

// The chosen path; an empty text means the dialog was cancelled.
using FileDialogHandler = std::function<QString(const FileDialogRequest &)>;

// Shows the dialog (or asks the installed handler). Cancel raises error
// 32755, as the classic dialog does.
QString ShowFileDialog(const FileDialogRequest &request);

// Replaces the real dialogs (tests); an empty handler restores them.
// Returns the handler installed before.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// "A (*.a)|*.a|B (*.b)|*.b" as Qt's "A (*.a);;B (*.b)".
QString QtFilter(const QString &classicFilter);

} // namespace kartavel

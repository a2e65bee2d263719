/*
 * Turns error numbers and system error codes into the program's Error values and their texts.
 * DescriptionOf gives the standard text for a number, and FromFileError and NumberOfErrno map Qt
 * file errors and errno codes onto those numbers. FileProblem builds a plain sentence for the
 * teacher from an errno during a save or an open. OpenProblem opens the file once more to learn
 * that errno before handing it to FileProblem. Raise and the KartavelError constructors wrap an
 * Error as an exception whose what() is the UTF-8 description.
 */
#include "util/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kartavel {

// mWhat is built from mError after the move, which works because mError is declared first; what()
// returns this kept copy, so its pointer lives as long as the exception.
KartavelError::KartavelError(Error e) : mError(std::move(e)), mWhat(mError.description.toUtf8()) {}
KartavelError::KartavelError(qint32 number, const QString &description)
    : KartavelError(Error{number, description})
{
}

void Raise(qint32 number, const QString &description)
{
    // An empty description is replaced by the standard text for the number, so callers may pass an
    // empty string.
    throw KartavelError(number, description.isEmpty() ? DescriptionOf(number) : description);
}

QString DescriptionOf(qint32 number)
{
    switch (number) {
    case err::kInvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::kOverflow: return QStringLiteral("Overflow");
    case err::kOutOfMemory: return QStringLiteral("Out of memory");
    case err::kSubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::kTypeMismatch: return QStringLiteral("Type mismatch");
    case err::kBadFileName: return QStringLiteral("Bad file name or number");
    case err::kFileNotFound: return QStringLiteral("File not found");
    case err::kBadFileMode: return QStringLiteral("Bad file mode");
    case err::kFileAlreadyOpen: return QStringLiteral("File already open");
    case err::kDeviceIoError: return QStringLiteral("Device I/O error");
    case err::kFileAlreadyExists: return QStringLiteral("File already exists");
    case err::kDiskFull: return QStringLiteral("Disk full");
    case err::kInputPastEnd: return QStringLiteral("Input past end of file");
    case err::kTooManyFiles: return QStringLiteral("Too many files");
    case err::kPermissionDenied: return QStringLiteral("Permission denied");
    case err::kPathFileAccess: return QStringLiteral("Path/File access error");
    case err::kPathNotFound: return QStringLiteral("Path not found");
    case err::kInvalidPicture: return QStringLiteral("Invalid picture");
    case err::kPrinterError: return QStringLiteral("Printer error");
    case err::kDiskOrNetwork: return QStringLiteral("Disk or network error");
    case err::kBadFileFormat: return QStringLiteral("The file is damaged or not in the expected format");
    case err::kDialogCancelled: return QStringLiteral("Cancel was selected");
    // Every number without its own case, among them the printer numbers 396, 483 and 484, gets
    // this generic text.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

Error FromFileError(QFileDevice::FileError e, const QString &path)
{
    // Each text is the standard description, ": " and the path as given; a write failure on
    // /tmp/a.pdf gives 61 "Disk full: /tmp/a.pdf".
    const auto with = [&](qint32 n) { return Error{n, DescriptionOf(n) + QStringLiteral(": ") + path}; };
    switch (e) {
    case QFileDevice::NoError: return Error{};
    // Qt does not say why an open failed, so every OpenError reads as 53; OpenProblem asks the
    // system for the real cause.
    case QFileDevice::OpenError: return with(err::kFileNotFound);
    case QFileDevice::PermissionsError: return with(err::kPermissionDenied);
    case QFileDevice::ResizeError:
    case QFileDevice::WriteError: return with(err::kDiskFull);
    case QFileDevice::ReadError: return with(err::kDeviceIoError);
    case QFileDevice::AbortError:
    case QFileDevice::TimeOutError: return with(err::kDiskOrNetwork);
    // Any other Qt error, such as a failed rename or copy, becomes 75.
    default: return with(err::kPathFileAccess);
    }
}

qint32 NumberOfErrno(int code)
{
    switch (code) {
    // Code 0 stays 0, so a call that did not fail yields no error number.
    case 0: return 0;
    case EACCES:
    case EPERM:
    case EROFS: return err::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::kDiskFull;
    case ENOENT: return err::kFileNotFound;
    case ENOTDIR: return err::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return err::kBadFileName;
    case EIO: return err::kDeviceIoError;
    case EEXIST: return err::kFileAlreadyExists;
    case EMFILE:
    case ENFILE: return err::kTooManyFiles;
    case ENOMEM: return err::kOutOfMemory;
    // Codes with no case here, EISDIR among them, become 75.
    default: return err::kPathFileAccess;
    }
}

Error FileProblem(FileAction action, int code, const QString &path)
{
    const QFileInfo fi(path);
    const QString folder = QDir::toNativeSeparators(fi.absolutePath());
    const QString file = QDir::toNativeSeparators(fi.absoluteFilePath());
    const QString verb = action == FileAction::Save ? QStringLiteral("save") : QStringLiteral("open");
    const auto about = [&](const QString &reason) {
        return QStringLiteral("Kartavel cannot %1 %2: %3").arg(verb, file, reason);
    };
    // The number follows NumberOfErrno except for ENOENT on a save, which is changed below.
    qint32 number = NumberOfErrno(code);
    QString text;
    switch (code) {
    case EACCES:
    case EPERM:
        // On a save the sentence names the folder the file would be made in; on an open it names
        // the file itself.
        text = action == FileAction::Save
                   ? QStringLiteral("Kartavel cannot save in %1: you do not have permission to write there.")
                         .arg(folder)
                   : about(QStringLiteral("you do not have permission to read it."));
        break;
    case EROFS:
        text = QStringLiteral("Kartavel cannot save in %1: the disk there can be read but not written.")
                   .arg(folder);
        break;
    case ENOSPC:
    case EDQUOT:
        text = about(QStringLiteral("the disk is full. Please free some space or save elsewhere."));
        break;
    case EFBIG: text = about(QStringLiteral("the file would be larger than the disk allows.")); break;
    case ENOENT:
        // When saving, a missing entry means the folder is missing, so the number becomes 76 as
        // for ENOTDIR instead of 53.
        if (action == FileAction::Save) {
            number = err::kPathNotFound;
            text = about(QStringLiteral("the folder %1 does not exist.").arg(folder));
        } else {
            text = about(QStringLiteral("the file does not exist."));
        }
        break;
    case ENOTDIR: text = about(QStringLiteral("the folder %1 does not exist.").arg(folder)); break;
    case ENAMETOOLONG:
        text = about(QStringLiteral("the name is too long for the disk. Please choose a shorter name."));
        break;
    case EINVAL:
    case EILSEQ:
        text = about(QStringLiteral("the disk does not accept this file name. Please choose another name."));
        break;
    // NumberOfErrno has no case for EISDIR, so this sentence goes with number 75.
    case EISDIR: text = about(QStringLiteral("it is a folder.")); break;
    case EIO:
        text =
            about(action == FileAction::Save ? QStringLiteral("the disk reported an error while writing.")
                                             : QStringLiteral("the disk reported an error while reading."));
        break;
    // Unlisted codes use the system's own wording from strerror, with a full stop added.
    default: text = about(QString::fromLocal8Bit(std::strerror(code)) + u'.'); break;
    }
    // Every result is marked forUser, so it is shown as a plain sentence rather than a program
    // fault.
    return Error{number, text, true};
}

Error OpenProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // EIO stays the code when the second open succeeds, since the earlier failure then came from
    // the disk.
    int code = EIO;
    // An empty encoded name counts as a missing file without calling the system.
    if (name.isEmpty()) {
        code = ENOENT;
    } else {
        // O_NONBLOCK keeps a pipe from holding the call waiting for a writer; the file is only
        // opened read-only and closed at once.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd); // it opens now: whatever failed before was the disk
        else
            code = errno;
    }
    return FileProblem(FileAction::Open, code, path);
}

} // namespace kartavel

#pragma once
// The program's error values: a number and a description, as every report
// shows them. Numbers follow the classic run-time numbering so that a report
// reads the same whatever the platform underneath said.
#include <QFileDevice>
#include <QString>
#include <exception>

namespace kartavel {

namespace err {
inline constexpr qint32 kInvalidProcedureCall = 5;
inline constexpr qint32 kOverflow = 6;
inline constexpr qint32 kOutOfMemory = 7;
inline constexpr qint32 kSubscriptOutOfRange = 9;
inline constexpr qint32 kTypeMismatch = 13;
inline constexpr qint32 kBadFileName = 52;
inline constexpr qint32 kFileNotFound = 53;
inline constexpr qint32 kBadFileMode = 54;
inline constexpr qint32 kFileAlreadyOpen = 55;
inline constexpr qint32 kDeviceIoError = 57;
inline constexpr qint32 kFileAlreadyExists = 58;
inline constexpr qint32 kDiskFull = 61;
inline constexpr qint32 kInputPastEnd = 62;
inline constexpr qint32 kTooManyFiles = 67;
inline constexpr qint32 kPermissionDenied = 70;
inline constexpr qint32 kPathFileAccess = 75;
inline constexpr qint32 kPathNotFound = 76;
inline constexpr qint32 kInvalidPicture = 481;
inline constexpr qint32 kPrinterPropertyInPage = 396;
inline constexpr qint32 kPrinterError = 482;
inline constexpr qint32 kPrinterUnsupported = 483;
inline constexpr qint32 kPrinterInfo = 484;
inline constexpr qint32 kDiskOrNetwork = 3043;
inline constexpr qint32 kBadFileFormat = 31036;
inline constexpr qint32 kDialogCancelled = 32755;
} // namespace err

struct Error {
    qint32 number = 0;
    QString description;
    // A problem the teacher can act on (no permission, a full disk, a name
    // the disk refuses, a missing or damaged file): its description is a
    // plain sentence naming the file or folder, shown as it is, never as a
    // program fault.
    bool forUser = false;
};

// Thrown by a failing statement; caught by ErrorScope (util/error_reporting.h).
class KartavelError : public std::exception {
public:
    explicit KartavelError(Error e);
    KartavelError(qint32 number, const QString &description);
    const Error &error() const noexcept { return mError; }
    const char *what() const noexcept override { return mWhat.constData(); }

private:
    Error mError;
    QByteArray mWhat;
};

[[noreturn]] void Raise(qint32 number, const QString &description);

// The standard description of one of the numbers above.
QString DescriptionOf(qint32 number);

// Maps a Qt file error onto the numbers above (open, read and write failures).
Error FromFileError(QFileDevice::FileError e, const QString &path);

// The number of a system error code (errno): permission 70, full disk 61,
// missing file 53, missing folder 76, a name the disk refuses 52, ...
qint32 NumberOfErrno(int code);

// What was being done when a file failed, for the sentence that says so.
enum class FileAction { Save, Open };
// A problem with `path` as the teacher reads it: the number of `code` and a
// sentence naming the file or folder and the reason ("Kartavel cannot save
// in /x: you do not have permission to write there."). Marked forUser.
Error FileProblem(FileAction action, int code, const QString &path);
// The same for a file that could not be opened for reading with Qt: asks
// the system once more why, so that the number follows the cause.
Error OpenProblem(const QString &path);

} // namespace kartavel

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

} // namespace kartavel

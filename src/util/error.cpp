#include "util/error.h"

namespace kartavel {

KartavelError::KartavelError(Error e) : mError(std::move(e)), mWhat(mError.description.toUtf8()) {}
KartavelError::KartavelError(qint32 number, const QString &description)
    : KartavelError(Error{number, description})
{
}

void Raise(qint32 number, const QString &description)
{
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
    case err::kPermissionDenied: return QStringLiteral("Permission denied");
    case err::kPathFileAccess: return QStringLiteral("Path/File access error");
    case err::kPathNotFound: return QStringLiteral("Path not found");
    case err::kInvalidPicture: return QStringLiteral("Invalid picture");
    case err::kPrinterError: return QStringLiteral("Printer error");
    case err::kDiskOrNetwork: return QStringLiteral("Disk or network error");
    case err::kBadFileFormat: return QStringLiteral("The file is damaged or not in the expected format");
    case err::kDialogCancelled: return QStringLiteral("Cancel was selected");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

Error FromFileError(QFileDevice::FileError e, const QString &path)
{
    const auto with = [&](qint32 n) { return Error{n, DescriptionOf(n) + QStringLiteral(": ") + path}; };
    switch (e) {
    case QFileDevice::NoError: return Error{};
    case QFileDevice::OpenError: return with(err::kFileNotFound);
    case QFileDevice::PermissionsError: return with(err::kPermissionDenied);
    case QFileDevice::ResizeError:
    case QFileDevice::WriteError: return with(err::kDiskFull);
    case QFileDevice::ReadError: return with(err::kDeviceIoError);
    case QFileDevice::AbortError:
    case QFileDevice::TimeOutError: return with(err::kDiskOrNetwork);
    default: return with(err::kPathFileAccess);
    }
}

} // namespace kartavel

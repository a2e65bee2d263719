#include "util/disks.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "util/error.h"
#include "util/message_box.h"

namespace kartavel {

double CAPIDisks::DiskFreeSpace(const QString &drive) const
{
    if (drive.contains(QChar(0))) {
        ShowHelperError(QStringLiteral("DiskFreeSpace"), err::kBadFileName, DescriptionOf(err::kBadFileName));
        return 0;
    }
    return MeasuredFreeSpace(drive).value_or(0);
}

std::optional<double> MeasuredFreeSpace(const QString &drive)
{
    if (drive.contains(QChar(0)))
        return std::nullopt;
    QString path = drive.isEmpty() ? QDir::currentPath() : QString(drive).replace(u'\\', u'/');
    path = QFileInfo(path).absoluteFilePath();
    // Walk up to the nearest folder that exists: the file system that will
    // hold a new file is the one of its existing parent.
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady() || storage.bytesTotal() <= 0 || storage.bytesAvailable() < 0)
        return std::nullopt;
    return double(storage.bytesAvailable());
}

} // namespace kartavel

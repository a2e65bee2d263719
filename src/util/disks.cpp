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
    QString path = drive.isEmpty() ? QDir::currentPath() : QString(drive).replace(u'\\', u'/');
    path = QFileInfo(path).absoluteFilePath();
    // Walk up to the nearest folder that exists: the file system that will
    // hold a new file is the one of its existing parent.
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return 0;
        path = parent;
    }
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return double(storage.bytesAvailable());
}

} // namespace kartavel

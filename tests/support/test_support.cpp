#include "test_support.h"

#include <QByteArray>
#include <QFile>

namespace kartavel::test {
namespace {
QString gRoot;
}

QString TestRoot()
{
    return gRoot;
}
void SetTestRoot(const QString &root)
{
    gRoot = root;
}
QString SourceDir()
{
    return QStringLiteral(KARTAVEL_SOURCE_DIR);
}
QString BinaryDir()
{
    return QStringLiteral(KARTAVEL_BINARY_DIR);
}

void ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

namespace {
// A "Vm...:" figure of /proc/self/status in kB, or -1.
qint64 StatusKb(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

qint64 PeakMemoryKb()
{
    return StatusKb("VmHWM:");
}

qint64 ResidentMemoryKb()
{
    return StatusKb("VmRSS:");
}

} // namespace kartavel::test

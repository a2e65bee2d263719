#pragma once
// Small helpers shared by the tests.
#include <QString>
#include <QStringList>
#include <ostream>

namespace kartavel::test {

// The private folder this test process runs in (config, data, runtime below it).
QString TestRoot();
void SetTestRoot(const QString &root);

// Source tree and build tree, for fixtures and for programs under test.
QString SourceDir();
QString BinaryDir();

} // namespace kartavel::test

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << '}';
}

#pragma once
// Small helpers shared by the tests.
#include <QString>

namespace kartavel::test {

// The private folder this test process runs in (config, data, runtime below it).
QString TestRoot();
void SetTestRoot(const QString &root);

// Source tree and build tree, for fixtures and for programs under test.
QString SourceDir();
QString BinaryDir();

} // namespace kartavel::test

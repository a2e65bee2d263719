#include "test_support.h"

namespace kartavel::test {
namespace {
QString gRoot;
}

QString TestRoot() { return gRoot; }
void SetTestRoot(const QString &root) { gRoot = root; }
QString SourceDir() { return QStringLiteral(KARTAVEL_SOURCE_DIR); }
QString BinaryDir() { return QStringLiteral(KARTAVEL_BINARY_DIR); }

} // namespace kartavel::test

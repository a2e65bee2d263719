// Every test process gets its own config and data folders before Qt reads
// them, and a QApplication before any test (discovery included) runs.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "test_support.h"

// Every test process gets its own private folders and an offscreen QApplication before any test
// runs.
int main(int argc, char **argv)
{
    // Offscreen is used unless the caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // mkdtemp fills in the XXXXXX in place, which is why root must be a writable std::string.
    std::string root = (QDir::tempPath() + QStringLiteral("/kartavel-test-XXXXXX")).toStdString();
    if (!mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const QByteArray home = QByteArray::fromStdString(root);
    // Qt's standard paths read these variables, so settings and data stay inside the temporary
    // root.
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    QDir().mkpath(QString::fromUtf8(home + "/runtime"));
    // Owner-only access (0700), the permission Qt expects for a runtime folder.
    QFile::setPermissions(QString::fromUtf8(home + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    kartavel::test::SetTestRoot(QString::fromStdString(root));

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The root is removed only after all tests have run; the gtest result is returned unchanged.
    QDir(QString::fromStdString(root)).removeRecursively();
    return rc;
}

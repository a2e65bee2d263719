// Benchmarks run with a real QApplication so that fonts, images and printing
// behave exactly as in the program; the platform is offscreen unless told.
// The window benchmarks run the program's own windows, so every run gets
// its own config and data folders: nothing the user keeps is read or written.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string root = (QDir::tempPath() + QStringLiteral("/kartavel-bench-XXXXXX")).toStdString();
    if (!mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const QByteArray home = QByteArray::fromStdString(root);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");

    int rc = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            rc = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    QDir(QString::fromStdString(root)).removeRecursively();
    return rc;
}

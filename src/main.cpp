#include <QApplication>

#include "shell/batch_export.h"
#include "shell/startup.h"

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Exports for scripts run headless and leave any running copy alone.
    if (kartavel::IsBatchCommand(arguments))
        return kartavel::RunBatchCommand(argc, argv);
    QApplication app(argc, argv);
    if (kartavel::Main() == kartavel::StartResult::Ended)
        return 0;
    return app.exec();
}

#include <QApplication>

#include "shell/startup.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (kartavel::Main() == kartavel::StartResult::Ended)
        return 0;
    return app.exec();
}

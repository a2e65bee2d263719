#pragma once
// Runs a program nobody on this project wrote (a PDF reader, a browser
// driver) without a display and collects what it said.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kartavel::test {

struct ToolRun {
    int code = -1; // -1: not started, killed or crashed
    QString out, err;
};

inline ToolRun RunTool(const QString &program, const QStringList &args, const QString &folder = {},
                       int timeoutMs = 180000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(30000)) {
        r.err = program + QStringLiteral(" could not be started (scripts/setup.sh installs it)");
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = program + QStringLiteral(" did not finish");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace kartavel::test

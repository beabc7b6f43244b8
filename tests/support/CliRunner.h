#pragma once

#include "TestSupport.h"

#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What plimsor-cli did: its exit code (-1: did not finish in time, -2: crashed) and its output as text.
struct TCliResult {
    int Code = -1;
    QString Out;
    QString Err;
};

// Runs plimsor-cli as a user would, with no display and no Qt platform chosen; AEnvironment adds variables.
inline TCliResult RunCli(const QStringList& AArgs, int ATimeoutMs = 120000,
                         const QList<QPair<QString, QString>>& AEnvironment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const auto& variable : AEnvironment)
        env.insert(variable.first, variable.second);
    p.setProcessEnvironment(env);
    // PLIMSOR_CLI_WRAPPER runs the program through another one, e.g. "qemu-x86_64 -cpu Haswell", so the same tests
    // check that the results do not depend on the processor (scripts/check-cpu-models.sh).
    const QStringList wrapper = QString::fromLocal8Bit(qgetenv("PLIMSOR_CLI_WRAPPER")).split(u' ', Qt::SkipEmptyParts);
    const QString cli = BinDir() + QStringLiteral("/plimsor-cli");
    if (wrapper.isEmpty())
        p.start(cli, AArgs);
    else
        p.start(wrapper.front(), wrapper.mid(1) + QStringList{cli} + AArgs);
    if (!p.waitForFinished(ATimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    TCliResult r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

#pragma once

#include <QStringList>

// The project commands of plimsor-cli: info, render, pack and unpack. TCliApp's command table lists them with
// their summaries; "COMMAND --help" (or -h anywhere among the arguments) prints their usage.
class TCliProjectCommand
{
public:
    // Each takes the arguments after its name.
    static int Info(const QStringList& AArgs);
    static int Render(const QStringList& AArgs);
    static int Pack(const QStringList& AArgs);
    static int Unpack(const QStringList& AArgs);

    static QString InfoUsage();
    static QString RenderUsage();
    static QString PackUsage();
    static QString UnpackUsage();
};

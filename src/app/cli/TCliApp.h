#pragma once

#include <QStringList>

// plimsor-cli: headless commands for scripts and batch work. Each command has --help; see Usage().
class TCliApp
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();

private:
    int RunCommand(const QStringList& AArgs);
};

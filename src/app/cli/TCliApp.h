#pragma once

#include <QStringList>

#include <vector>

// One command of plimsor-cli: its name, its lines in the overview (TCliApp::Usage), how it runs, and its help.
// With Usage set, "--help" or "-h" anywhere among the command's arguments prints it; commands without one answer
// "--help" themselves (their rules differ, e.g. "presets" reads its arguments in order).
struct TCliCommand {
    QString Name;
    QString Summary;
    int (*Run)(const QStringList& AArgs);
    QString (*Usage)() = nullptr;
    // The command may draw texts, so the fonts shipped in "Data/Fonts" are registered before it runs. Registering
    // them reads every font file and starts fontconfig, which is a good part of the start-up of a short command.
    bool Fonts = true;
};

// plimsor-cli: headless commands for scripts and batch work. Each command has --help; see Usage().
class TCliApp
{
public:
    int Run(const QStringList& AArgs);
    // The overview: every command's summary, in the order of Commands().
    static QString Usage();
    static const std::vector<TCliCommand>& Commands();

private:
    int Dispatch(const QStringList& AArgs);
};

#pragma once

#include <QStringList>

// The project commands of plimsor-cli:
//   info PROJECT [--json]              pages, layers and missing files of a project (.zpj) or template (.ztm)
//   render PROJECT --page N|all --out FILE|FOLDER [--dpi D | --width W] [--quality Q]
//                                      pages painted for output, written by the extension of FILE
//   pack FOLDER OUT.zpj                a folder of "Project.son" and pictures made into a project file
//   unpack PROJECT FOLDER              a project file made into such a folder
class TCliProjectCommand
{
public:
    // ACommand is "info", "render", "pack" or "unpack"; AArgs are the arguments after it.
    int Run(const QString& ACommand, const QStringList& AArgs);
    static QString Usage(const QString& ACommand);
};

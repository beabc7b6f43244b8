#pragma once

#include <QStringList>

// "filter IN OUT --filter CLASS[:Prop=Value,…] … [--preset FILE] [--output] [--seed N] [--quality Q]": runs a filter
// list over an image file and writes the result in the format OUT's extension names.
class TCliFilterCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};

#pragma once

#include <QStringList>

// "image convert IN OUT [--size WxH] [--fit] [--quality Q]": decodes an image file, resamples it with a cubic kernel
// and writes it in the format OUT's extension names.
class TCliImageCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};

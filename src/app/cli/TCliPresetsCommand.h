#pragma once

#include <QStringList>

// "presets": lists a preset catalogue (page formats with their pixel sizes, units, resolutions, orientations)
// from the "Data" folder beside the program or from any file, as text or JSON.
class TCliPresetsCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};

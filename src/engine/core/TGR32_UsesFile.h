#pragma once

#include <QString>

#include <vector>

// One file a document uses: where it is on disk and the member name it is stored under in a project archive, with
// the object that refers to it (for callers that need to find it again; never owned).
struct TGR32_UsesFile {
    QString Path;
    QString Name;
    const void* Object = nullptr;
};
using TGR32_UsesFileList = std::vector<TGR32_UsesFile>;

#pragma once

#include "TGR32_CollageEffect.h"
#include "TGR32_CollageGridGenerate.h"

#include <QString>

// Grid templates: a tag file of root "CollageGridGenerate" beside a thumbnail picture of the same base name.
//
// Reading: a file that is missing, damaged or of another root gives false and changes nothing. Otherwise AEffect
// starts from its defaults, the tags found (by name, in any order; unknown ones skipped) replace values, grid values
// not present keep the caller's, and true means at least one value was read. Counts are kept within the grid's
// range (CollageGridCountMin … Max) and fractions must be finite numbers, so that a template cannot make the
// layout divide by zero or make millions of layers.
bool LoadCollageGridTemplate(TGR32_CollageGridGenerate& AGrid, TGR32_CollageEffect& AEffect, const QString& AFileName);
// Writes the tag file (atomically: a failed write leaves the old file).
bool SaveCollageGridTemplate(const TGR32_CollageGridGenerate& AGrid, const TGR32_CollageEffect& AEffect,
                             const QString& AFileName);

#pragma once

#include "TGR32_CollageEffect.h"
#include "TGR32_CollageGridGenerate.h"
#include "TGR32_CollageMaskGenerate.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TCollageMask;
class TCollageRandom;
class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_PictureLayer;

// The collage layouts. Each works on the active page of a preview project (never on the user's project: the
// result is copied over by ApplyCollage) and returns the number of photo layers it made. Photo k (from 0, in the
// order the layers are made) is AFiles[k mod n]; with no photos every photo layer gets an empty name (an empty
// frame). A failure inside a layout ends it quietly; the layers made so far stay.

// Grid counts the layouts accept (the settings page's ranges): a count of 0 would divide by zero and a huge one
// would make millions of layers.
constexpr int CollageGridCountMin = 1;
constexpr int CollageGridCountMax = 20;
// Mask cells per side the layouts accept: Round(1 / Size) kept within 1 … this.
constexpr int CollageMaskCellsMax = 50;

// How a grid places its photos beyond the settings.
struct TCollageGridOptions {
    // Photos go to the cells whose proportions suit them best (landscape photos to wide cells, portrait ones to tall
    // cells) instead of in list order, so that the least of each photo is cropped away. Off by default.
    bool FitPhotosToCells = false;
};

// How a mask layout draws its random numbers; without a seed, from the clock (seeded once per layout).
struct TCollageMaskOptions {
    std::optional<uint64_t> Seed;
    // The mask already loaded (the caller owns it); otherwise the layout loads Settings.Name itself.
    const TCollageMask* Mask = nullptr;
};

// The extensions (lower case, without the dot) of the picture files a folder of photos contributes.
const QStringList& CollagePhotoExtensions();

// The path at AIndex wrapped into AFiles; empty for an empty list.
QString CollageFileAt(int AIndex, const QStringList& AFiles);

// The grid counts kept within the accepted range.
QPoint ClampCollageGridCount(QPoint ACount);

// Whether the central photo is used: asked for, and at least one count 4 or more.
bool CollageGridCenterUsed(const TGR32_CollageGridGenerate& AGrid);

int GenerateCollageGrid(TGR32_CoreProject& AView, const QStringList& AFiles, TGR32_CollageGridGenerate AGrid,
                        TGR32_CollageEffect AEffect, const TCollageGridOptions& AOptions = {});

// With 4 or more columns and rows, sets Layer.Center.Size to a central photo that leaves one ring of cells free.
void DefaultCollageCenterSize(TGR32_CoreProject& AView, TGR32_CollageGridGenerate& AGrid);

// Columns (X) and rows (Y) of a mask layout: Round(1 / Size), halves to even, within 1 … CollageMaskCellsMax
// (0 for a size that is not a positive finite number).
QPoint CollageMaskCells(const TGR32_CollageMaskGenerate& AMask);

int GenerateCollageMask(TGR32_CoreProject& AView, const QStringList& AFiles, TGR32_CollageMaskGenerate AMask,
                        TGR32_CollageEffect AEffect, const TCollageMaskOptions& AOptions = {});

// Whether the usable-area point (AX, AY) of a page of APW × APH pixels falls on a dark pixel of AMask:
// px = Round(AX / APW × UW), py = Round(AY / APH × UH), each clamped to the mask's area.
bool CollageMaskPointInside(const TCollageMask& AMask, double AX, double AY, double APW, double APH);

// Shuffles the places of a grid preview ("Перемешать"): for each layer i in turn, its location is swapped with that
// of a partner drawn from all the page's layers (the last one included). Photos keep their layers; only places
// change.
void ShuffleCollageLayers(TGR32_CorePage& APage, TCollageRandom& ARandom);

// Gives a photo layer the border and (when on) the shadow of AEffect.
void ApplyCollageEffect(TGR32_PictureLayer& ALayer, const TGR32_CollageEffect& AEffect);
// Gives every layer of APage the shadow settings of AEffect (on or off), and every picture layer its border when on.
void ReapplyCollageEffect(TGR32_CorePage& APage, const TGR32_CollageEffect& AEffect);

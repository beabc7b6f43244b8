#pragma once

#include "GR32_Blend.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TGR32_CoreFilter;
class TGR32_FilterCollection;

// What the filter settings dialog knows of each filter class, without any widget: the settings of the class (one
// track bar or colour per change code, with its caption and range, read from and written to a filter), the preset
// files of the class in the base and user "Filter" folders, and the check of a preset name.
namespace ZelFilterSettings {

// One control of a class's settings tab. Colour settings have no range; check settings range 0..1.
struct TParam {
    int Code = 0;
    QString Caption;
    int Min = 0;
    int Max = 0;
    enum TKind { pkTrack, pkCheck, pkColor } Kind = pkTrack;
};

// The settings of AClassName (empty for a class without a settings tab).
QList<TParam> Params(const QString& AClassName);
bool HasSettings(const QString& AClassName);
// The position a control shows for AFilter (values stored divided by 100 are shown multiplied by 100 and rounded;
// the contrast and saturation classes show the tone filter of their list). 0 when the code does not fit.
int Position(const TGR32_CoreFilter& AFilter, int ACode);
// Applies a track bar or check position (clamped into the control's range).
void SetPosition(TGR32_CoreFilter& AFilter, int ACode, int APosition);
TColor32 Color(const TGR32_CoreFilter& AFilter, int ACode);
void SetColor(TGR32_CoreFilter& AFilter, int ACode, TColor32 AColor);

// The "Filter" folders that may hold presets, the installation's first and the user's last (each ending with a
// separator). The user's folder is where presets are written.
QStringList Folders();
QString UserFolder();
// "<folder><class>.son".
QString PresetFile(const QString& AFolder, const QString& AClassName);

// The presets of a class, in gallery order: every folder's file in turn.
struct TPreset {
    TGR32_CoreFilter* Filter = nullptr; // owned by the list
    QString Folder;                      // where it was read from
    bool Base = false;                   // from an installation folder: not to be changed or deleted
};
class TPresetList
{
public:
    TPresetList();
    ~TPresetList();
    TPresetList(const TPresetList&) = delete;
    TPresetList& operator=(const TPresetList&) = delete;

    // Reads the class's files from AFolders (the last one is the user's); damaged files give no presets.
    void Load(const QString& AClassName, const QStringList& AFolders, const QString& AUserFolder);
    const std::vector<TPreset>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    // Writes the user's presets of the gallery (every preset not from an installation folder) in order, leaving
    // out ASkip (-1: none) and adding a copy of AExtra at the end when given, as the class's file in AUserFolder.
    // False (and the file as it was) when it could not be written.
    bool SaveUser(const QString& AClassName, const QString& AUserFolder, int ASkip,
                  const TGR32_CoreFilter* AExtra) const;

private:
    std::unique_ptr<TGR32_FilterCollection> FList;
    std::vector<TPreset> FItems;
};

// Why a name cannot be given to a new or changed preset (empty when it can): empty, already used by another
// preset of the list than AEditing, or holding characters that are not allowed in file names. The text is the
// message catalog's.
QString CheckName(const QString& AName, const TPresetList& AList, int AEditing);

// The thumbnail base of a gallery: the photo decoded once at about ASide pixels on its longer side (never the full
// size), then the list's filters but the one at AExcept run over it. Null when the file cannot be read.
QImage ThumbnailBase(const QString& AFile, int ASide, const TGR32_FilterCollection* AList, int AExcept);
// ABase with one preset applied.
QImage ApplyPreset(const QImage& ABase, const TGR32_CoreFilter& APreset);

} // namespace ZelFilterSettings

#pragma once

#include "TGR32_UsesFile.h"

#include <QString>

#include <memory>
#include <vector>

class TGR32_Text;
class TZelSonTag;

// A list of styled texts without history: the catalogue of saved text styles ("Text/Text.son" files of the
// resource folders).
//
// Files: a tag tree whose root is "TGR32_TextCollection", one child "Text" per text holding its tags. Texture files
// of the styles travel in the folder "Images" beside the file.
class TGR32_TextCollection
{
public:
    static const QString SonRootName;

    TGR32_TextCollection();
    TGR32_TextCollection(const TGR32_TextCollection&) = delete;
    TGR32_TextCollection& operator=(const TGR32_TextCollection&) = delete;
    ~TGR32_TextCollection();

    // The process-wide style collection that the style window fills.
    static TGR32_TextCollection& Global();

    void Clear();
    // Appends a copy of AText (a new text without history, made with Assign); null is ignored. Returns the copy.
    TGR32_Text* Add(const TGR32_Text* AText);
    // Removes and frees AText when it belongs to the collection.
    void Remove(TGR32_Text* AText);
    int IndexOf(const TGR32_Text* AText) const;
    int GetCount() const { return int(FTexts.size()); }
    TGR32_Text* Item(int AIndex) const;

    void GetUsesFile(TGR32_UsesFileList& AList) const;

    // Reads a collection file (clearing first when AClear is set); false, and nothing added, for a file that does
    // not load, whose root names another class or that holds a damaged value. Textures found in "Images" beside the
    // file are taken from there.
    bool LoadSon(const QString& AName, bool AClear = true);
    // Writes the file, then copies every texture the styles use into "Images" beside it (never over an existing
    // file; copy errors are ignored). False when the file could not be written.
    bool SaveSon(const QString& AName) const;
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

private:
    std::vector<std::unique_ptr<TGR32_Text>> FTexts;
};

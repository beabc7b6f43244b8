#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TGR32_SoftShadow;
class TGR32_Text;
class TGR32_TextCollection;
class TGR32_TextLayer;

// The saved text styles without widgets: the "Text/Text.son" files of the installation's and the user's resource
// folders (and their sub-folders), read into a style collection, a style applied to a text layer, the layer's look
// added to the user's file, and styles removed from it. The style popup and the text property dialog work through
// it.
//
// The installation's styles are read-only. Every write goes to the user's file "Text/Text.son" of the first user
// root; a user file that exists but does not read is never written over, so a damaged file is kept as it is.
class TTextStyleStore
{
public:
    // One loaded style: the collection's text and the file it came from.
    struct TEntry {
        TGR32_Text* Style = nullptr;
        QString File;
        bool Base = false;
    };

    // The files in the order they are read: the installation's "Text" folders first (each folder before its
    // sub-folders), then the user's, so the user's own styles follow the shipped ones.
    static QStringList StyleFiles();
    // The user's style file (it need not exist yet).
    static QString UserFile();
    // Whether a style file belongs to the installation (never written, its styles never deleted).
    static bool IsBaseFile(const QString& AFile);

    // Empties ACollection and reads every style file into it; a file that does not read is skipped. AFailed (when
    // given) receives the files that exist but did not read.
    static std::vector<TEntry> Load(TGR32_TextCollection& ACollection, QStringList* AFailed = nullptr);
    // The first entry whose style is the text's style with AShadow as its shadow (-1 when none).
    static int FindSame(const std::vector<TEntry>& AEntries, const TGR32_Text& AText, const TGR32_SoftShadow* AShadow);
    // The shadow a layer shows, as styles are compared with: its shadow when it is on, otherwise none.
    static const TGR32_SoftShadow* VisibleShadow(const TGR32_TextLayer& ALayer);

    // Gives the layer's text the style and the layer the style's shadow (switched off when the style has none), as
    // one history step. The text's own shadow object is left as it was (a text holds one only when a file gave it
    // one; it then follows the layer's, so that reading the project again gives the same shadow). False for a
    // locked layer, which is left unchanged.
    static bool Apply(TGR32_TextLayer& ALayer, const TGR32_Text& AStyle);

    // Appends the layer's look (its text's style with the layer's shadow when that is on) to the user's file. The layer and its text
    // are not changed, whatever happens. False when the file could not be read (it exists but is damaged) or written.
    static bool SaveStyle(const TGR32_TextLayer& ALayer);
    // Writes the user's file anew with the user styles of AEntries except the one at AExcept (in their order); the
    // other user style files, whose styles are now in the user's file, are renamed to "Text.son.bak" so that their
    // styles are not read twice (or a deleted one read again). Styles of the installation are never written. False,
    // and nothing changed, when the user's file exists but is damaged or cannot be written, or AExcept is not a user
    // style.
    static bool DeleteStyle(const std::vector<TEntry>& AEntries, int AExcept);
};

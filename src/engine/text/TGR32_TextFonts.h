#pragma once

#include <QString>
#include <QStringList>

// The process-wide fonts of styled texts: the private fonts shipped in the installation's "Data/Fonts" folder, the
// family lists by character set, and the translation of a family name stored in a document into one that this
// machine can draw.
//
// Documents made on other systems name families that do not exist here ("Arial", "Times New Roman"): a missing
// family is replaced by its metric-compatible stand-in from a small table (Arial → Liberation Sans, ...) when that
// one is installed, otherwise by the default family, so that texts keep their layout. The stored name itself is
// never changed.
//
// Everything here may be called from any thread; registration is idempotent (a file is registered once however
// often it is asked for) and refreshes the family lists.
class TGR32_TextFonts
{
public:
    // The family and height a new styled text starts with.
    static QString DefaultFontName() { return QStringLiteral("Arial"); }
    static constexpr float DefaultFontHeight = 30;

    // Registers every .ttf, .otf and .ttc file of AFolder (not its subfolders) with the application's font
    // database. Returns how many files were registered by this call (files registered before do not count).
    static int RegisterFolder(const QString& AFolder);
    // Registers "<ABinDir>/Data/Fonts"; an empty ABinDir means the data folder of the running program (beside it,
    // or "../share/plimsor/Data" when installed).
    static int RegisterDataFonts(const QString& ABinDir = QString());
    // Removes every font that RegisterFolder added (at shutdown).
    static void UnregisterAll();

    // Scalable families by the character set they cover: ANSI (0, Latin), Russian (204, Cyrillic) and Symbol (2),
    // sorted; made on first use and again after a registration.
    static QStringList AnsiFonts();
    static QStringList RussianFonts();
    static QStringList SymbolFonts();
    // 0 when AFamily is in the ANSI list, else 204 when in the Russian list, else 2 when in the Symbol list, else 1.
    static int CharSet(const QString& AFamily);

    // Whether a family of that name (compared without regard to case) is installed or registered.
    static bool HasFamily(const QString& AFamily);
    // The stand-in of a family name from other systems ("Arial" → "Liberation Sans"), empty when there is none.
    static QString MappedFamily(const QString& AFamily);
    // The family to draw AFamily with: itself (in the database's spelling) when it exists, else its stand-in when
    // that exists, else the default family.
    static QString ResolveFamily(const QString& AFamily);
    // The family drawn for an unknown name: Liberation Sans, else DejaVu Sans, else the system's general font.
    static QString DefaultFamily();
};

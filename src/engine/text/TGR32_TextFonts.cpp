/*
 * Registers font files with Qt's application font database and answers questions about installed
 * families from caches built on demand. Every function except MappedFamily works on one shared
 * state behind a recursive mutex. Registering or removing fonts records paths and ids and
 * invalidates the caches; the list queries and lookups rebuild them on their next use.
 * ResolveFamily turns a stored family name into one that can be drawn: it tries the name itself
 * case-insensitively, then a fixed replacement table, then a default. It remembers each answer
 * until fonts are registered or removed.
 */
#include "TGR32_TextFonts.h"

#include "TManagerFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QSet>

#include <mutex>

namespace {

struct TFontState {
    // Recursive because ResolveFamily holds it while calling DefaultFamily, which locks it again.
    std::recursive_mutex Mutex;
    // Holds every path tried, including files the database refused, so a bad file is not retried
    // when its folder is registered again.
    QSet<QString> Files; // files registered, by absolute path
    QList<int> Ids;      // their font database ids
    bool ListsValid = false;
    QStringList Ansi, Russian, Symbol;
    QHash<QString, QString> Families; // lower-case name → database spelling
    // Keyed by the name exactly as given, so names differing only in case or spaces are cached
    // separately even though they resolve alike.
    QHash<QString, QString> Resolved; // stored name → family to draw
};

TFontState& State()
{
    static TFontState state;
    return state;
}

// Families of other systems and the shipped families that keep their metrics (or at least their look).
struct TFamilyMap {
    const char* From;
    const char* To;
};
// Keys are lower case and are compared with the trimmed, lower-cased name. A target is used only
// when it is installed too.
constexpr TFamilyMap FamilyMap[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"calibri", "Carlito"},
    {"verdana", "DejaVu Sans"},
    {"tahoma", "DejaVu Sans"},
    {"segoe ui", "DejaVu Sans"},
    {"microsoft sans serif", "DejaVu Sans"},
    {"trebuchet ms", "DejaVu Sans"},
    {"lucida console", "DejaVu Sans Mono"},
    {"consolas", "DejaVu Sans Mono"},
    {"georgia", "DejaVu Serif"},
    {"cambria", "DejaVu Serif"},
    {"palatino linotype", "Old Standard TT"},
    {"book antiqua", "Old Standard TT"},
    {"comic sans ms", "Comfortaa"},
};

void InvalidateLocked(TFontState& AState)
{
    AState.ListsValid = false;
    // Resolved is dropped as well, since an added or removed family can change what a name
    // resolves to.
    AState.Resolved.clear();
    AState.Families.clear();
}

void FillListsLocked(TFontState& AState)
{
    if (AState.ListsValid)
        return;
    AState.Ansi.clear();
    AState.Russian.clear();
    AState.Symbol.clear();
    AState.Families.clear();
    // Families receives every family, private ones included, so lookups can find them. The three
    // lists keep only public, smoothly scalable families, and a family with several writing
    // systems lands in several lists. A family whose lower-case name repeats an earlier one
    // replaces it in Families.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        AState.Families.insert(family.toLower(), family);
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        if (systems.contains(QFontDatabase::Latin))
            AState.Ansi << family;
        if (systems.contains(QFontDatabase::Cyrillic))
            AState.Russian << family;
        if (systems.contains(QFontDatabase::Symbol))
            AState.Symbol << family;
    }
    AState.Ansi.sort(Qt::CaseInsensitive);
    AState.Russian.sort(Qt::CaseInsensitive);
    AState.Symbol.sort(Qt::CaseInsensitive);
    AState.ListsValid = true;
}

QString FindFamilyLocked(TFontState& AState, const QString& AFamily)
{
    FillListsLocked(AState);
    // Returns the database spelling, or an empty string when no family matches.
    return AState.Families.value(AFamily.trimmed().toLower());
}

} // namespace

int TGR32_TextFonts::RegisterFolder(const QString& AFolder)
{
    const QDir dir(AFolder);
    if (AFolder.isEmpty() || !dir.exists())
        return 0;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc"),
                           QStringLiteral("*.TTF"), QStringLiteral("*.OTF"), QStringLiteral("*.TTC")},
                          QDir::Files, QDir::Name);
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    int count = 0;
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        // The path is recorded before registering, so a file that fails is skipped on later calls
        // too. The count includes only fonts the database accepted.
        if (state.Files.contains(path))
            continue;
        state.Files.insert(path);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        state.Ids << id;
        ++count;
    }
    // The caches are invalidated only when something was actually added.
    if (count > 0)
        InvalidateLocked(state);
    return count;
}

int TGR32_TextFonts::RegisterDataFonts(const QString& ABinDir)
{
    // The data folder the resource names resolve in: beside the program, or where an installation puts it.
    if (ABinDir.isEmpty())
        return RegisterFolder(TManagerFolder::DefaultBaseRoot() + QStringLiteral("Fonts"));
    // Otherwise the fonts are read from Data/Fonts under the given folder.
    return RegisterFolder(ABinDir + QStringLiteral("/Data/Fonts"));
}

void TGR32_TextFonts::UnregisterAll()
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    for (int id : std::as_const(state.Ids))
        QFontDatabase::removeApplicationFont(id);
    // Clearing Files too lets RegisterFolder add the same files again later.
    state.Ids.clear();
    state.Files.clear();
    InvalidateLocked(state);
}

QStringList TGR32_TextFonts::AnsiFonts()
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    FillListsLocked(state);
    return state.Ansi;
}

QStringList TGR32_TextFonts::RussianFonts()
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    FillListsLocked(state);
    return state.Russian;
}

QStringList TGR32_TextFonts::SymbolFonts()
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    FillListsLocked(state);
    return state.Symbol;
}

int TGR32_TextFonts::CharSet(const QString& AFamily)
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    FillListsLocked(state);
    // The lists are checked in this order, so a family covering both Latin and Cyrillic gives 0. A
    // family in no list gives 1; that covers unknown names and private or non-scalable families.
    if (state.Ansi.contains(AFamily, Qt::CaseInsensitive))
        return 0;
    if (state.Russian.contains(AFamily, Qt::CaseInsensitive))
        return 204;
    if (state.Symbol.contains(AFamily, Qt::CaseInsensitive))
        return 2;
    return 1;
}

bool TGR32_TextFonts::HasFamily(const QString& AFamily)
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    return !FindFamilyLocked(state, AFamily).isEmpty();
}

QString TGR32_TextFonts::MappedFamily(const QString& AFamily)
{
    // Reads only the constant table, so it takes no lock. It returns the replacement name whether
    // or not that family is installed.
    const QString key = AFamily.trimmed().toLower();
    for (const TFamilyMap& entry : FamilyMap)
        if (key == QLatin1String(entry.From))
            return QString::fromLatin1(entry.To);
    return QString();
}

QString TGR32_TextFonts::DefaultFamily()
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    // Tries the two preferred families in order, each matched case-insensitively; if neither is
    // installed, falls back to the system's general font family.
    for (const char* name : {"Liberation Sans", "DejaVu Sans"}) {
        const QString found = FindFamilyLocked(state, QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString TGR32_TextFonts::ResolveFamily(const QString& AFamily)
{
    TFontState& state = State();
    std::lock_guard lock(state.Mutex);
    FillListsLocked(state);
    // A cached answer is returned as it is, even when it is the default.
    const auto cached = state.Resolved.constFind(AFamily);
    if (cached != state.Resolved.constEnd())
        return *cached;
    // Example: a stored name found in the table but not installed misses here, maps to its table
    // entry, and gets that entry's database spelling when it is installed; otherwise the name gets
    // DefaultFamily's answer.
    QString result = FindFamilyLocked(state, AFamily);
    if (result.isEmpty()) {
        const QString mapped = MappedFamily(AFamily);
        if (!mapped.isEmpty())
            result = FindFamilyLocked(state, mapped);
    }
    if (result.isEmpty())
        result = DefaultFamily();
    // Kept until the next registration change clears Resolved.
    state.Resolved.insert(AFamily, result);
    return result;
}

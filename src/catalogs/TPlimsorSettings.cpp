/*
 * Reads and writes the program's persistent settings through one owned QSettings object, and
 * computes where the main window opens at start. Every reader goes through ReadInt or ReadFolder,
 * or parses its own key, and falls back to a constant default when the stored value has the wrong
 * type, is out of range or names a folder TManagerFolder cannot find. Writers store values without
 * reading them back. BeginRun must run before EndRun, because EndRun writes only a counter that
 * BeginRun has set.
 */
#include "TPlimsorSettings.h"

#include "TManagerFolder.h"

#include <QSettings>

#include <algorithm>
#include <climits>

namespace {

// Key names as stored in the settings; renaming one leaves values already saved under the old name
// unread.
const QString KeyState = QStringLiteral("MainForm_WS");
const QString KeyLeft = QStringLiteral("MainForm_L");
const QString KeyTop = QStringLiteral("MainForm_T");
const QString KeyWidth = QStringLiteral("MainForm_W");
const QString KeyHeight = QStringLiteral("MainForm_H");
const QString KeyLanguage = QStringLiteral("Language");
const QString KeySkin = QStringLiteral("Skin");
const QString KeyMarker = QStringLiteral("Marker");
const QString KeyCursor = QStringLiteral("Cursor");
const QString KeyIcon = QStringLiteral("Icon");
const QString KeyRuns = QStringLiteral("Runs");
const QString KeyMajor = QStringLiteral("last_major");
const QString KeyMinor = QStringLiteral("last_minor");
const QString KeyVersionDate = QStringLiteral("last_version_date");
const QString KeyCustomColors = QStringLiteral("CustomColors");
const QString KeyAutosave = QStringLiteral("AutosaveMinutes");

// Coordinates beyond this are no window any screen can show: the stored bounds are damaged.
constexpr int SaneCoordinate = 1000000;

// Accepts a name only when it is not blank, has at most 1024 characters, does not start with a
// slash or backslash and has no drive colon as its second character.
bool IsRelativeName(const QString& AName)
{
    if (AName.trimmed().isEmpty() || AName.size() > 1024)
        return false;
    const QChar first = AName.front();
    if (first == u'/' || first == u'\\')
        return false;
    // The colon test rejects drive-qualified names such as "D:Skins" as well as "D:\Skins".
    return !(AName.size() >= 2 && AName.at(1) == u':');
}

} // namespace

TWindowPlacement PlaceWindow(const TStoredPlacement& AStored, const QRect& AScreen)
{
    // An invalid screen rectangle falls back to a 1920 x 1080 area at the origin, so the default
    // bounds are still centred on something.
    const QRect screen = AScreen.isValid() ? AScreen : QRect(0, 0, 1920, 1080);
    TWindowPlacement placement;
    QRect bounds(0, 0, TPlimsorSettings::DefaultWidth, TPlimsorSettings::DefaultHeight);
    bounds.moveCenter(screen.center());
    // Example: on a 1920 x 1080 screen at the origin the default window sits at (288, 156). On a
    // 1280 x 720 screen, centring gives (-32, -24), so it moves to (0, 0) and extends past the
    // right and bottom edges instead.
    bounds.moveTopLeft(QPoint(std::max(bounds.left(), screen.left()), std::max(bounds.top(), screen.top())));
    placement.Bounds = bounds;

    if (!AStored.State) {
        placement.Maximized = true; // the first run
        return placement;
    }
    // Any non-zero state counts as maximized, not just 2.
    if (*AStored.State != 0) {
        placement.Maximized = true;
        return placement;
    }
    // A partial set of bounds is ignored as a whole: the window opens normal at the default
    // bounds.
    if (!AStored.Left || !AStored.Top || !AStored.Width || !AStored.Height)
        return placement;
    const int left = *AStored.Left, top = *AStored.Top, width = *AStored.Width, height = *AStored.Height;
    const auto sane = [](int AValue) { return AValue >= -SaneCoordinate && AValue <= SaneCoordinate; };
    // Insane values are rejected before the screen comparison, so a damaged huge width gives
    // default bounds rather than a maximized window.
    if (width <= 0 || height <= 0 || !sane(left) || !sane(top) || !sane(width) || !sane(height))
        return placement;
    if (width > screen.width() || height > screen.height()) {
        placement.Maximized = true;
        return placement;
    }
    // The whole window on the screen: the size fits, so left and top have a range.
    const int x = std::clamp(left, screen.left(), screen.left() + screen.width() - width);
    const int y = std::clamp(top, screen.top(), screen.top() + screen.height() - height);
    placement.Bounds = QRect(x, y, width, height);
    return placement;
}

TPlimsorSettings::TPlimsorSettings()
    : FSettings(std::make_unique<QSettings>(QStringLiteral("Vorlane"), QStringLiteral("Plimsor")))
{
}

TPlimsorSettings::TPlimsorSettings(const QString& AIniFile)
    : FSettings(std::make_unique<QSettings>(AIniFile, QSettings::IniFormat))
{
}

TPlimsorSettings::~TPlimsorSettings() = default;

void TPlimsorSettings::Sync()
{
    FSettings->sync();
}

std::optional<int> TPlimsorSettings::ReadInt(const QString& AKey) const
{
    const QVariant value = FSettings->value(AKey);
    if (!value.isValid())
        return std::nullopt;
    // Only a number or the text of one; a list, a date or "12px" is damage.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // A 64-bit value outside the int range is rejected, not truncated.
        if (ok && number >= INT_MIN && number <= INT_MAX)
            return int(number);
        return std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        // INI values arrive as text. Surrounding spaces are allowed, so " 42 " reads 42, while
        // "12px", "4.5" or an empty text give nothing.
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    // Booleans, doubles, lists and dates all count as missing.
    default: return std::nullopt;
    }
}

QString TPlimsorSettings::ReadFolder(const QString& AKey, const QString& ADefault) const
{
    const QVariant value = FSettings->value(AKey);
    if (value.typeId() != QMetaType::QString)
        return ADefault;
    const QString name = value.toString().trimmed();
    if (!IsRelativeName(name))
        return ADefault;
    QStringList found;
    // The name is used only when TManagerFolder's enumeration with these flags finds at least one
    // match; otherwise the default is returned.
    TManagerFolder::Global().EnumPath(found, name, mffBase | mffAdvance | mffRootFolder);
    return found.isEmpty() ? ADefault : name;
}

QString TPlimsorSettings::Language() const
{
    return ReadFolder(KeyLanguage, DefaultLanguage);
}

QString TPlimsorSettings::Skin() const
{
    return ReadFolder(KeySkin, DefaultSkin);
}

QString TPlimsorSettings::Marker() const
{
    return ReadFolder(KeyMarker, DefaultMarker);
}

QString TPlimsorSettings::Cursor() const
{
    return ReadFolder(KeyCursor, DefaultCursor);
}

QString TPlimsorSettings::Icon() const
{
    return ReadFolder(KeyIcon, DefaultIcon);
}

void TPlimsorSettings::SetLanguage(const QString& AValue)
{
    FSettings->setValue(KeyLanguage, AValue);
}

void TPlimsorSettings::SetSkin(const QString& AValue)
{
    FSettings->setValue(KeySkin, AValue);
}

void TPlimsorSettings::SetMarker(const QString& AValue)
{
    FSettings->setValue(KeyMarker, AValue);
}

TStoredPlacement TPlimsorSettings::StoredPlacement() const
{
    TStoredPlacement stored;
    // Each value is read on its own; PlaceWindow decides what a partial or missing set means.
    stored.State = ReadInt(KeyState);
    stored.Left = ReadInt(KeyLeft);
    stored.Top = ReadInt(KeyTop);
    stored.Width = ReadInt(KeyWidth);
    stored.Height = ReadInt(KeyHeight);
    return stored;
}

bool TPlimsorSettings::IsFirstRun() const
{
    // This tests presence, not readability. A damaged state value makes this false while
    // StoredPlacement leaves State empty, so the window still opens maximized as on a first run.
    return !FSettings->contains(KeyState);
}

void TPlimsorSettings::WritePlacement(bool AMaximizedOrMinimized, const QRect& ANormalBounds)
{
    FSettings->setValue(KeyState, AMaximizedOrMinimized ? 2 : 0);
    // Empty bounds leave the previously stored normal bounds in place.
    if (ANormalBounds.isEmpty())
        return;
    FSettings->setValue(KeyLeft, ANormalBounds.left());
    FSettings->setValue(KeyTop, ANormalBounds.top());
    FSettings->setValue(KeyWidth, ANormalBounds.width());
    FSettings->setValue(KeyHeight, ANormalBounds.height());
}

int TPlimsorSettings::BeginRun()
{
    const std::optional<int> stored = ReadInt(KeyRuns);
    // Examples: a stored 7 gives 8; a missing value, 0 or -3 gives 1; INT_MAX stays INT_MAX
    // instead of overflowing.
    FRuns = !stored || *stored <= 0 ? 1 : *stored == INT_MAX ? INT_MAX : *stored + 1;
    return FRuns;
}

void TPlimsorSettings::EndRun()
{
    // Skipped when BeginRun has not run, so the stored counter is not overwritten with 0.
    if (FRuns > 0)
        FSettings->setValue(KeyRuns, FRuns);
}

bool TPlimsorSettings::NoteVersion(const QDate& AToday)
{
    // A missing or unreadable part compares unequal to the constant, so it counts as a new
    // version.
    if (ReadInt(KeyMajor) == VersionMajor && ReadInt(KeyMinor) == VersionMinor)
        return false;
    FSettings->setValue(KeyMajor, VersionMajor);
    FSettings->setValue(KeyMinor, VersionMinor);
    // The date is written as ISO text, so LastVersionDate can parse it back from an INI string.
    FSettings->setValue(KeyVersionDate, AToday.toString(Qt::ISODate));
    return true;
}

QDate TPlimsorSettings::LastVersionDate(const QDate& AToday) const
{
    const QVariant value = FSettings->value(KeyVersionDate);
    QDate date;
    // Both a QDate value and an ISO text are accepted; any other type or an unparsable text yields
    // today.
    if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    else if (value.typeId() == QMetaType::QString)
        date = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
    return date.isValid() ? date : AToday;
}

std::array<uint32_t, 16> TPlimsorSettings::CustomColors() const
{
    std::array<uint32_t, 16> colors;
    // Every slot starts as opaque black, so absent or rejected lines leave black.
    colors.fill(0xFF000000u);
    const QVariant value = FSettings->value(KeyCustomColors);
    if (value.typeId() != QMetaType::QString)
        return colors;
    const QString text = value.toString();
    // A text over 4096 characters is ignored as a whole, which is far more than SetCustomColors
    // writes for sixteen lines.
    if (text.size() > 4096)
        return colors;
    // Splitting on '\n' and then trimming also removes the '\r' of the "\r\n" separator that
    // SetCustomColors writes.
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        // "ColorA=RRGGBB": the letter names the slot.
        if (line.size() < 8 || !line.startsWith(QStringLiteral("Color")) || line.at(6) != u'=')
            continue;
        // Example: "ColorC=00FF80" gives slot 'C' - 'A' = 2. Letters outside 'A'…'P' fall outside
        // 0..15, and matching is case-sensitive, so "colorC=…" is skipped.
        const int slot = line.at(5).unicode() - u'A';
        if (slot < 0 || slot >= 16)
            continue;
        const QString hex = line.mid(7);
        bool ok = false;
        const uint rgb = hex.toUInt(&ok, 16);
        // The length check demands exactly six digits, so "FF" or "1FF00FF80" are skipped even
        // though they parse.
        if (!ok || hex.size() != 6)
            continue;
        // Alpha is forced opaque: the example above stores 0xFF00FF80.
        colors[size_t(slot)] = 0xFF000000u | rgb;
    }
    return colors;
}

void TPlimsorSettings::SetCustomColors(const std::array<uint32_t, 16>& AColors)
{
    QStringList lines;
    // Alpha is dropped and the colour is written as six upper-case, zero-padded hex digits, so
    // 0xFF00FF80 in slot 2 becomes "ColorC=00FF80".
    for (size_t i = 0; i < AColors.size(); ++i)
        lines.append(QStringLiteral("Color%1=%2")
                         .arg(QChar(u'A' + int(i)),
                              QString::number(AColors[i] & 0xFFFFFFu, 16).rightJustified(6, u'0').toUpper()));
    FSettings->setValue(KeyCustomColors, lines.join(QStringLiteral("\r\n")));
}

int TPlimsorSettings::AutosaveMinutes() const
{
    const std::optional<int> minutes = ReadInt(KeyAutosave);
    // An out-of-range value is replaced, not clamped: a stored 2000 or -1 reads as 5.
    if (!minutes || *minutes < 0 || *minutes > MaxAutosaveMinutes)
        return DefaultAutosaveMinutes;
    return *minutes;
}

void TPlimsorSettings::SetAutosaveMinutes(int AValue)
{
    // Writes clamp instead: 2000 stores 1440, and -3 stores 0, which switches autosave off.
    FSettings->setValue(KeyAutosave, std::clamp(AValue, 0, MaxAutosaveMinutes));
}

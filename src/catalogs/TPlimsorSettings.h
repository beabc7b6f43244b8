#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QSettings;

// The main window's placement as stored: each value present or missing. The state is 0 (normal) or 2 (maximized;
// a minimized window is stored as maximized too).
struct TStoredPlacement {
    std::optional<int> State;
    std::optional<int> Left, Top, Width, Height;
};

// Where the window goes at start: its normal bounds and whether it opens maximized.
struct TWindowPlacement {
    QRect Bounds;
    bool Maximized = false;
    bool operator==(const TWindowPlacement&) const = default;
};

// The placement rule, a pure function of the stored values and the screen's available area:
// - by default the window is 1344 x 768, centred on the screen, its top-left never above or left of the screen's;
// - with no stored state (the first run) it opens maximized;
// - the stored bounds count only when all four exist, are sane (positive size, no coordinate beyond a million
//   pixels) and the state is normal; a stored size larger than the screen opens maximized, otherwise left and top
//   are moved into the screen so the whole window shows;
// - any other state opens maximized over the default bounds.
TWindowPlacement PlaceWindow(const TStoredPlacement& AStored, const QRect& AScreen);

// The program's settings: the values of QSettings("Vorlane", "Plimsor") with their names, defaults and checks.
// Every reader validates: a value of the wrong type, out of range or naming a folder that exists nowhere gives the
// default, so a damaged settings file never stops the start.
class TPlimsorSettings
{
public:
    // The user's settings (QSettings("Vorlane", "Plimsor")).
    TPlimsorSettings();
    // Settings kept in an INI file of its own (tests, portable use).
    explicit TPlimsorSettings(const QString& AIniFile);
    ~TPlimsorSettings();
    TPlimsorSettings(const TPlimsorSettings&) = delete;
    TPlimsorSettings& operator=(const TPlimsorSettings&) = delete;

    QSettings& Settings() const { return *FSettings; }
    void Sync();

    static constexpr int VersionMajor = 9;
    static constexpr int VersionMinor = 35;
    static constexpr int DefaultWidth = 1344;
    static constexpr int DefaultHeight = 768;
    static constexpr int DefaultAutosaveMinutes = 5;
    static constexpr int MaxAutosaveMinutes = 24 * 60;
    static inline const QString DefaultLanguage = QStringLiteral("Language\\Eng");
    static inline const QString DefaultSkin = QStringLiteral("Skin/Light");
    static inline const QString DefaultMarker = QStringLiteral("Marker\\Classic");
    static inline const QString DefaultCursor = QStringLiteral("Cursor\\Standart");
    static inline const QString DefaultIcon = QStringLiteral("Icon\\Standart");

    // Theme folders, relative to the resource folders. A stored folder is used only when it is a relative name
    // without ".." that exists as a folder in the installation's or the user's data folder; otherwise the default.
    QString Language() const;
    QString Skin() const;
    QString Marker() const;
    QString Cursor() const;
    QString Icon() const;
    void SetLanguage(const QString& AValue);
    void SetSkin(const QString& AValue);
    void SetMarker(const QString& AValue);

    // Placement ("MainForm_WS", "MainForm_L/T/W/H"). Non-integer values count as missing.
    TStoredPlacement StoredPlacement() const;
    // No stored window state: the program runs for the first time.
    bool IsFirstRun() const;
    // Writes the state (maximized or minimized as 2, else 0) and the normal bounds; empty bounds are not written.
    void WritePlacement(bool AMaximizedOrMinimized, const QRect& ANormalBounds);

    // The start counter: BeginRun computes this run's number (1 when missing, not a number or <= 0, else the
    // stored value + 1, held below INT_MAX); EndRun writes it back at close.
    int BeginRun();
    int Runs() const { return FRuns; }
    void EndRun();

    // The version seen last. When it differs from this version (or is missing), "last_major", "last_minor" and
    // "last_version_date" are rewritten with today and true is returned.
    bool NoteVersion(const QDate& AToday = QDate::currentDate());
    // The date this version was first seen (today when missing or unreadable).
    QDate LastVersionDate(const QDate& AToday = QDate::currentDate()) const;

    // The sixteen custom colours of every colour dialog, as 0xAARRGGBB (opaque black when unset). Stored as the
    // text of a string list, one "ColorA=RRGGBB" line per colour ("ColorA" … "ColorP"); unreadable lines are
    // skipped.
    std::array<uint32_t, 16> CustomColors() const;
    void SetCustomColors(const std::array<uint32_t, 16>& AColors);

    // Minutes between automatic recovery saves of a changed project; 0 switches them off.
    int AutosaveMinutes() const;
    void SetAutosaveMinutes(int AValue);

private:
    std::optional<int> ReadInt(const QString& AKey) const;
    QString ReadFolder(const QString& AKey, const QString& ADefault) const;

    std::unique_ptr<QSettings> FSettings;
    int FRuns = 0;
};

#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QMainWindow;
class TGR32_ZelProjectView;
class TZel_Lang;

// The main window's theme menus: language, skin and marker. Each lists the sub-folders of "Language/", "Skin/" or
// "Marker/" in the installation's data folder, captioned with the language document's "ManagerFolder" name of the
// folder (the folder's own name when it has none), the current one checked. Choosing another one writes the folder,
// relative to the data folder ("Language/Rus"), to its setting and calls the window's re-initialisation, which
// applies it; while the window is busy (a load or save runs) the choice is refused and nothing changes.
//
// The menus also carry the program settings item ("Параметры программы..."), which opens the settings dialog on the
// window's project view and re-initialises the window after OK.
class TMainThemes : public QObject
{
    Q_OBJECT
public:
    enum TKind { tkLanguage, tkSkin, tkMarker };
    static constexpr int KindCount = 3;

    // The settings value of a kind ("Language", "Skin", "Marker") and its default folder ("Language/Eng",
    // "Skin/Light", "Marker/Classic").
    static QString SettingName(TKind AKind);
    static QString DefaultFolder(TKind AKind);
    // The program's settings as far as these menus use them; every read and write goes through these two.
    static QString ReadSetting(const QString& AName, const QString& ADefault);
    static void WriteSetting(const QString& AName, const QString& AValue);
    // The folder a kind is set to, with "/" separators and no trailing separator; the default when the setting is
    // missing or empty.
    static QString Folder(TKind AKind);

    // The theme folders of a kind: existing sub-folders of the kind's folder in the installation's data folder, in
    // name order, relative to it ("Language/Eng").
    static QStringList Folders(TKind AKind);
    // The caption of a theme folder: the language document's "ManagerFolder" value for its last component, else
    // that component.
    static QString Caption(const QString& AFolder, const TZel_Lang& ALang);
    // Whether two folder names are the same setting (case and separators ignored).
    static bool SameFolder(const QString& AFolder1, const QString& AFolder2);

    // Loads the marker theme (setting "Marker") and the cursor theme ("Cursor", default "Cursor/Standart") from the
    // data folder and gives them to the view. A marker folder that is missing or fails falls back to the default;
    // the cursors fall back to the system's shapes. False when no marker theme could be loaded.
    static bool ApplyMarker(TGR32_ZelProjectView& AView);

    explicit TMainThemes(QObject* AParent = nullptr);
    ~TMainThemes() override;

    // Puts the settings item and the three submenus at the end of AOptionsMenu and fills them. AReinit is called
    // after a theme was chosen (and after the settings dialog's OK); AView, when given, is what the settings dialog
    // edits (without it the settings item is disabled).
    void Attach(QMainWindow* AWindow, QMenu* AOptionsMenu, std::function<void()> AReinit,
                TGR32_ZelProjectView* AView = nullptr);
    // While it answers true, theme choices are refused.
    void SetBusyCheck(std::function<bool()> AIsBusy) { FIsBusy = std::move(AIsBusy); }
    // Refills the three submenus (after a change of language their captions change too).
    void Rebuild();

    QMenu* Menu(TKind AKind) const { return FMenus[AKind]; }
    QAction* SettingsAction() const { return FSettingsAction; }
    // The generated theme items, which a translation must not touch (for the language applier's ignore list).
    QList<QObject*> IgnoredObjects() const;

    // What choosing an item does: refused (false) while busy or when AFolder is already the setting; otherwise the
    // setting is written, the menus refilled and the re-initialisation called.
    bool Choose(TKind AKind, const QString& AFolder);

signals:
    // After a choice was written, before the re-initialisation runs.
    void ThemeChanged(TKind AKind, const QString& AFolder);

private:
    void Fill(TKind AKind);
    void OpenSettings();

    QPointer<QMainWindow> FWindow;
    QPointer<TGR32_ZelProjectView> FView;
    std::array<QPointer<QMenu>, KindCount> FMenus;
    QPointer<QAction> FSettingsAction;
    std::function<void()> FReinit;
    std::function<bool()> FIsBusy;
};

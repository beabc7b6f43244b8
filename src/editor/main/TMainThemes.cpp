/*
 * Builds the language, skin and marker submenus from the kinds table, with one checkable item for
 * each theme folder found under the data folder, and turns a click into a settings write followed
 * by the window's re-initialisation. Folder names go through CleanFolder before they are compared
 * or stored, so a setting edited by hand with backslashes or trailing slashes still matches a
 * listed folder. Attach must run first: until it creates the menus, FMenus holds null pointers and
 * Rebuild and Fill do nothing. ApplyMarker stands apart as a static call that loads the marker and
 * cursor themes into a project view from the same settings.
 */
#include "TMainThemes.h"

#include "TGR32_MarkerTheme.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerFolder.h"
#include "TWSettignsProject.h"
#include "TZelCursorTheme.h"
#include "TZel_Lang.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>

namespace {

// One row per TKind: the settings key, the folder whose sub-folders are listed, the folder used
// when the setting is empty, the menu's objectName and its built-in title.
struct TKindInfo {
    const char* Setting;
    const char* Folder;
    const char* Default;
    const char* MenuName;
    const char* Title; // UTF-8
};

// Indexed directly by TKind, so the rows must stay in the order tkLanguage, tkSkin, tkMarker.
const TKindInfo Kinds[TMainThemes::KindCount] = {
    {"Language", "Language", "Language/Eng", "WMenuSettingLanguage", "Язык"},
    {"Skin", "Skin", "Skin/Light", "WMenuSettingSkin", "Тема оформления"},
    {"Marker", "Marker", "Marker/Classic", "WMenuSettingMarker", "Маркеры"},
};

// "Skin\Dark//" becomes "Skin/Dark"; only trailing separators are removed, and doubled separators
// inside the name stay.
QString CleanFolder(QString AFolder)
{
    AFolder.replace(u'\\', u'/');
    while (AFolder.endsWith(u'/'))
        AFolder.chop(1);
    return AFolder;
}

} // namespace

QString TMainThemes::SettingName(TKind AKind)
{
    return QString::fromLatin1(Kinds[AKind].Setting);
}

QString TMainThemes::DefaultFolder(TKind AKind)
{
    return QString::fromLatin1(Kinds[AKind].Default);
}

QString TMainThemes::ReadSetting(const QString& AName, const QString& ADefault)
{
    const QVariant value = QSettings(QStringLiteral("Vorlane"), QStringLiteral("Plimsor")).value(AName);
    // Settings edited by hand may hold anything; only a text is a folder name.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return ADefault;
    return value.toString();
}

void TMainThemes::WriteSetting(const QString& AName, const QString& AValue)
{
    QSettings(QStringLiteral("Vorlane"), QStringLiteral("Plimsor")).setValue(AName, AValue);
}

QString TMainThemes::Folder(TKind AKind)
{
    // Trimmed and cleaned before the empty check, so a setting of "  /" trims to "/", cleans to ""
    // and falls back to the default.
    const QString folder = CleanFolder(ReadSetting(SettingName(AKind), DefaultFolder(AKind)).trimmed());
    return folder.isEmpty() ? DefaultFolder(AKind) : folder;
}

QStringList TMainThemes::Folders(TKind AKind)
{
    const TManagerFolder& folders = TManagerFolder::Global();
    QStringList paths;
    folders.EnumPath(paths, QString::fromLatin1(Kinds[AKind].Folder), TManagerFolderFlag(mffBase | mffSubFolder));
    QStringList result;
    for (const QString& path : paths)
        result.append(CleanFolder(QDir::fromNativeSeparators(folders.PathExpand(path, mffBase))));
    return result;
}

QString TMainThemes::Caption(const QString& AFolder, const TZel_Lang& ALang)
{
    // Cleaned first so that a trailing separator does not leave an empty last section:
    // "Language/Eng/" gives "Eng", not "".
    QString caption = CleanFolder(AFolder).section(u'/', -1);
    ALang.LoadValue(QStringLiteral("ManagerFolder"), caption, caption);
    return caption;
}

bool TMainThemes::SameFolder(const QString& AFolder1, const QString& AFolder2)
{
    // "language/eng" and "Language\Eng\" count as the same setting, so the current item is still
    // checked.
    return CleanFolder(AFolder1).compare(CleanFolder(AFolder2), Qt::CaseInsensitive) == 0;
}

bool TMainThemes::ApplyMarker(TGR32_ZelProjectView& AView)
{
    const TManagerFolder& folders = TManagerFolder::Global();
    auto marker = std::make_shared<TGR32_MarkerTheme>();
    bool loaded = false;
    // The configured folder is tried first and the default second, each with a trailing "/" before
    // it is resolved.
    for (const QString& folder : {Folder(tkMarker), DefaultFolder(tkMarker)}) {
        const QString path = folders.ResolveResourceName(folder + u'/', mffBase);
        if (!path.isEmpty() && marker->Load(path)) {
            loaded = true;
            break;
        }
    }
    // When neither folder loads, SetMarkerTheme is not called and the view keeps the marker theme
    // it already had.
    if (loaded)
        AView.SetMarkerTheme(marker);
    auto cursors = std::make_shared<TZelCursorTheme>();
    const QString cursorFolder = folders.ResolveResourceName(
        CleanFolder(ReadSetting(QStringLiteral("Cursor"), QStringLiteral("Cursor/Standart"))) + u'/', mffBase);
    if (!cursorFolder.isEmpty())
        cursors->Load(cursorFolder, AView.devicePixelRatioF());
    // The cursor theme is set even when its folder does not resolve; Load is then never called on
    // it.
    AView.SetCursorTheme(cursors);
    return loaded;
}

TMainThemes::TMainThemes(QObject* AParent) : QObject(AParent) {}

TMainThemes::~TMainThemes() = default;

void TMainThemes::Attach(QMainWindow* AWindow, QMenu* AOptionsMenu, std::function<void()> AReinit,
                         TGR32_ZelProjectView* AView)
{
    FWindow = AWindow;
    FView = AView;
    FReinit = std::move(AReinit);
    // Without an options menu, only the window, the view and the callback are kept; FMenus stays
    // null, so Rebuild does nothing.
    if (!AOptionsMenu)
        return;
    FSettingsAction = AOptionsMenu->addAction(QStringLiteral("Параметры программы..."));
    FSettingsAction->setObjectName(QStringLiteral("WMenuSettingProgram"));
    // Disabled without a view, matching OpenSettings, which returns at once when FView is null.
    FSettingsAction->setEnabled(AView != nullptr);
    connect(FSettingsAction, &QAction::triggered, this, &TMainThemes::OpenSettings);
    AOptionsMenu->addSeparator();
    for (int kind = 0; kind < KindCount; ++kind) {
        QMenu* menu = AOptionsMenu->addMenu(QString::fromUtf8(Kinds[kind].Title));
        menu->setObjectName(QString::fromLatin1(Kinds[kind].MenuName));
        FMenus[kind] = menu;
    }
    Rebuild();
}

void TMainThemes::Rebuild()
{
    for (int kind = 0; kind < KindCount; ++kind)
        Fill(TKind(kind));
}

void TMainThemes::Fill(TKind AKind)
{
    QMenu* menu = FMenus[AKind];
    if (!menu)
        return;
    // The item being triggered may be the one replaced here: old items go when control is back in the event loop.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        action->deleteLater();
    }
    // Read after the old items are removed; the item whose folder matches is checked, and when
    // none matches no item is checked.
    const QString current = Folder(AKind);
    auto* group = new QActionGroup(menu);
    const QStringList folders = Folders(AKind);
    for (int i = 0; i < folders.size(); ++i) {
        const QString& folder = folders[i];
        QAction* action = menu->addAction(Caption(folder, TZel_Lang::Instance()));
        action->setCheckable(true);
        action->setChecked(SameFolder(folder, current));
        action->setData(folder);
        group->addAction(action);
        // The folder is captured by value, so each item still chooses its own folder after the
        // list is refilled.
        connect(action, &QAction::triggered, this, [this, AKind, folder] {
            if (!Choose(AKind, folder))
                Fill(AKind); // the check mark goes back to the current item
        });
    }
    // A kind with no folders leaves an empty, disabled submenu.
    menu->setEnabled(!folders.isEmpty());
}

QList<QObject*> TMainThemes::IgnoredObjects() const
{
    QList<QObject*> objects;
    // Only the items currently in the menus are listed; items removed by Fill are no longer among
    // a menu's actions.
    for (const QPointer<QMenu>& menu : FMenus)
        if (menu)
            for (QAction* action : menu->actions())
                objects.append(action);
    return objects;
}

bool TMainThemes::Choose(TKind AKind, const QString& AFolder)
{
    // Compared with the setting as it reads now, so choosing the current folder in any spelling
    // (case or separators) writes nothing.
    if ((FIsBusy && FIsBusy()) || SameFolder(AFolder, Folder(AKind)))
        return false;
    const QString folder = CleanFolder(AFolder);
    WriteSetting(SettingName(AKind), folder);
    // Refilled before the signal and FReinit, so the check mark follows the new setting even when
    // no re-initialisation is set.
    Fill(AKind);
    emit ThemeChanged(AKind, folder);
    if (FReinit)
        FReinit();
    // The captions come from the language document, which the re-initialisation may have replaced.
    Rebuild();
    return true;
}

void TMainThemes::OpenSettings()
{
    if (!FView || (FIsBusy && FIsBusy()))
        return;
    // FReinit runs only when Execute returns true.
    if (TWSettignsProject::Execute(FWindow, *FView) && FReinit)
        FReinit();
}

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's file types for the desktop: ".zpj" projects and ".ztm" templates open with the editor and show
// their own icons.
//
// An installed program (cmake --install, the .deb) has its desktop entry, MIME package and icons in the system's
// share folder. A program run from its build folder registers them for the user instead, under the XDG data home
// (~/.local/share): "applications/plimsor.desktop" naming this program's full path, "mime/packages/plimsor.xml" and
// the hicolor icons. Files are written only when missing or different, so an ordinary start writes nothing; the
// desktop's caches are refreshed only after a change, with the tools run directly (no shell).
class TDesktopIntegration
{
public:
    // ADesktopFolder: the data folder's "desktop" (the entry template, the MIME package and the "icons" tree).
    // ADataHome: the XDG data home. AProgram: the editor's full path. Returns the files written (empty when all
    // were up to date), or nothing when the program path cannot be put in a desktop entry safely or a file could
    // not be written.
    static std::optional<QStringList> RegisterForUser(const QString& ADesktopFolder, const QString& ADataHome,
                                                      const QString& AProgram, bool ARefreshCaches = true);
    // The same for this process: the data folder beside the program, $XDG_DATA_HOME (or ~/.local/share). Nothing
    // happens for an installed program.
    static void RegisterAtStart();

    // The entry template with its program lines pointing at AProgram; nothing for a path a desktop entry cannot
    // hold (control characters).
    static std::optional<QString> DesktopEntry(const QString& ATemplate, const QString& AProgram);
    // AProgram as the first word of an Exec line: quoted and escaped by the desktop entry rules, so that no
    // character of the path is read as an argument, a field code or a shell character.
    static QString ExecQuote(const QString& AProgram);
};

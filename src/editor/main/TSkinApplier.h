#pragma once

#include <QPalette>
#include <QString>

class TGR32_CoreProject;
class TZelSonTag;

// Applies a skin folder (e.g. "Skin/Light", relative to the resource folders; the user's folder overrides the
// installation's) to the running program:
// - the Fusion style, with the palette of the folder's "Palette.son": under the root, one tag per colour role by
//   its Qt name ("Window", "WindowText", "Base", "Highlight", …) holding "$AARRGGBB" for every colour group, and
//   optionally tags "Disabled" and "Inactive" holding roles for that group only; roles not given keep the Fusion
//   style's own colours;
// - the folder's "Skin.qss", when present, as the application's style sheet (none otherwise);
// - the folder's "Background.jpg" as the project's workspace background behind the page (no picture: the plain
//   window colour of the palette), loaded with the history off.
// A folder that does not exist, or one whose palette file is unreadable, leaves the Fusion style's standard palette;
// the skin's name never reaches the file system outside the resource folders.
class TSkinApplier
{
public:
    // The palette a skin folder describes (the Fusion style's standard palette when it describes none).
    static QPalette Palette(const QString& ASkinFolder);
    // Reads palette colours from a tag (see above) over ABase.
    static QPalette ReadPalette(const TZelSonTag& ARoot, QPalette ABase);

    // Style, palette and style sheet of the application. Needs a QApplication. False when the folder is missing.
    static bool ApplyToApplication(const QString& ASkinFolder);
    // The workspace background of AProject; false when the skin has no background picture (the background is then
    // emptied and the project's colour is the palette's window colour).
    static bool ApplyBackground(const QString& ASkinFolder, TGR32_CoreProject& AProject);
    // Both, for the window's start and a change of skin (AProject may be null). False when the folder is missing.
    static bool Apply(const QString& ASkinFolder, TGR32_CoreProject* AProject);
};

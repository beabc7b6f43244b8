#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

// One command of the main window: what a menu item, a tool button or a shortcut runs. The id is the name of the
// menu item (and of the QAction made for it, so that language files translate it); the caption is the built-in
// Russian text.
//
// Enabled and Checked are asked whenever the window refreshes its menus; without them the command is always enabled
// and not checkable.
struct TZelCommand {
    QString Id;
    QString Caption;
    QKeySequence Shortcut;
    // Further keys for the same command (the platform's own where it differs from the program's).
    QList<QKeySequence> MoreShortcuts;
    std::function<bool()> Enabled;
    std::function<bool()> Checked;
    std::function<void()> Run;

    // Every key of the command, the main one first.
    QList<QKeySequence> Shortcuts() const
    {
        QList<QKeySequence> keys;
        if (!Shortcut.isEmpty())
            keys << Shortcut;
        return keys + MoreShortcuts;
    }
    bool IsEnabled() const { return !Enabled || Enabled(); }
    bool IsCheckable() const { return bool(Checked); }
    bool IsChecked() const { return Checked && Checked(); }
};

#pragma once

#include "TZelCommand.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class TWPlimsorMain;

// The commands of the main window by id, and the actions and menus made from them.
//
// Each command is made by a function of its own file (Command_<Id>); TZelCommands.h lists them, one line each, and
// RegisterMainCommands adds them all. Menus are lists of ids ("-" for a separator).
class TZelCommandTable : public QObject
{
    Q_OBJECT
public:
    explicit TZelCommandTable(QObject* AParent = nullptr);
    ~TZelCommandTable() override;

    // Adds a command; an id added twice replaces the first.
    void Add(TZelCommand ACommand);
    const TZelCommand* Find(const QString& AId) const;
    QStringList Ids() const;

    // The command's action (made on first use, owned by the table): objectName = id, the caption, the shortcut;
    // triggering it runs the command when it is enabled. Null for an unknown id.
    QAction* Action(const QString& AId);
    // Appends the actions of AIds to AMenu ("-" adds a separator; unknown ids are skipped).
    void AddToMenu(QMenu* AMenu, const QStringList& AIds);
    // Runs the command when it is enabled; false when unknown or disabled.
    bool Run(const QString& AId);
    // Brings the enabled and checked states of every made action up to date.
    void Refresh();

signals:
    // After every Refresh: whatever shows commands outside menus (the layer tool strip) follows.
    void Refreshed();

private:
    std::vector<std::unique_ptr<TZelCommand>> FCommands;
    QHash<QString, TZelCommand*> FById;
    QHash<QString, QPointer<QAction>> FActions;
};

// Adds every command of the main window (TZelCommands.h) to ATable.
void RegisterMainCommands(TZelCommandTable& ATable, TWPlimsorMain& AMain);

/*
 * Keeps the main window's commands by id and makes one QAction per id on demand, which every menu
 * then shares. Add stores each command once and, on a repeated id, overwrites it in place, so the
 * id map and any action already made keep pointing at it. Action wires triggering to Run followed
 * by Refresh. Refresh pushes each command's enabled and checked states onto the made actions, then
 * emits Refreshed.
 */
#include "TZelCommandTable.h"

#include "TZelCommands.h"

#include <QAction>
#include <QMenu>

TZelCommandTable::TZelCommandTable(QObject* AParent) : QObject(AParent) {}

TZelCommandTable::~TZelCommandTable() = default;

void TZelCommandTable::Add(TZelCommand ACommand)
{
    const QString id = ACommand.Id;
    // Overwriting the stored object, rather than adding a new one, keeps the pointer in FById
    // valid and brings the made action's text, shortcuts and checkability up to date.
    if (TZelCommand* old = FById.value(id)) {
        *old = std::move(ACommand);
        if (QAction* action = FActions.value(id)) {
            action->setText(old->Caption);
            action->setShortcuts(old->Shortcuts());
            action->setCheckable(old->IsCheckable());
        }
        return;
    }
    FCommands.push_back(std::make_unique<TZelCommand>(std::move(ACommand)));
    FById.insert(id, FCommands.back().get());
}

const TZelCommand* TZelCommandTable::Find(const QString& AId) const
{
    return FById.value(AId);
}

QStringList TZelCommandTable::Ids() const
{
    QStringList ids;
    for (const auto& command : FCommands)
        ids << command->Id;
    return ids;
}

QAction* TZelCommandTable::Action(const QString& AId)
{
    if (QAction* action = FActions.value(AId))
        return action;
    const TZelCommand* command = Find(AId);
    if (!command)
        return nullptr;
    auto* action = new QAction(command->Caption, this);
    action->setObjectName(AId);
    action->setShortcuts(command->Shortcuts());
    // The shortcut works wherever the focus is in the window, the page view included.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(command->IsCheckable());
    action->setEnabled(command->IsEnabled());
    action->setChecked(command->IsChecked());
    // Run checks IsEnabled again, so a shortcut pressed while the command is disabled does
    // nothing; the Refresh after it shows every action in the state the command left.
    connect(action, &QAction::triggered, this, [this, AId] {
        Run(AId);
        Refresh();
    });
    FActions.insert(AId, action);
    return action;
}

void TZelCommandTable::AddToMenu(QMenu* AMenu, const QStringList& AIds)
{
    for (const QString& id : AIds) {
        if (id == QLatin1String("-"))
            AMenu->addSeparator();
        else if (QAction* action = Action(id))
            AMenu->addAction(action);
    }
}

bool TZelCommandTable::Run(const QString& AId)
{
    const TZelCommand* command = Find(AId);
    if (!command || !command->IsEnabled() || !command->Run)
        return false;
    // The command may replace itself in the table while it runs: run a copy of its function.
    const std::function<void()> run = command->Run;
    run();
    return true;
}

void TZelCommandTable::Refresh()
{
    for (auto it = FActions.cbegin(); it != FActions.cend(); ++it) {
        QAction* action = it.value();
        const TZelCommand* command = Find(it.key());
        // The action is null once it has been deleted elsewhere, since the table holds it by
        // QPointer.
        if (!action || !command)
            continue;
        action->setEnabled(command->IsEnabled());
        if (command->IsCheckable())
            action->setChecked(command->IsChecked());
    }
    emit Refreshed();
}

void RegisterMainCommands(TZelCommandTable& ATable, TWPlimsorMain& AMain)
{
// Each PLIMSOR_COMMAND(Id) line of the list becomes ATable.Add(Command_Id(AMain)), so the list's
// order is the order Ids() returns, and a repeated id keeps its first position.
#define PLIMSOR_COMMAND(AId) ATable.Add(Command_##AId(AMain));
#include "TZelCommandList.inc"
#undef PLIMSOR_COMMAND
}

// The editing commands of the main window on a real project: which are enabled for each kind of selection, what
// each does and that one undo takes it back, and that their keys reach them.
#include "TWPlimsorMain.h"

#include "EditWindowFixture.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_ImageLayer.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_ZelProjectView.h"
#include "TMainThemes.h"
#include "TZelCommandTable.h"
#include "TZelMessageBox.h"

#include <QAction>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Each kind of selection is one column of the enabled table and one choice in Select.
enum TSelection { selNone, selBottom, selTop, selLocked, selGroup };

// The fixture collects the page's layers that are not deleted, bottom first. It needs at least
// three: the bottom, the one at index 1 used for locking and grouping, and the top.
class EditCommands : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const TGR32_LayerCollection& layers = Page().Layers();
        for (int i = 0; i < layers.Count(); ++i)
            if (!layers.Items(i)->Deleted())
                Layers.push_back(layers.Items(i));
        ASSERT_GE(Layers.size(), 3u);
    }

    TGR32_CorePage& Page() const { return *Project().ActivePage(); }
    QAction* Action(const QString& AId) const { return Window->Commands().Action(AId); }

    // The selection as a click in the editing area leaves it (inside an update of the view); the menus follow
    // through the window's refresh, not by asking.
    void Select(TSelection ASelection)
    {
        // The active layer and the group are cleared first, so every selection starts from
        // nothing. The 20 ms wait lets the event loop deliver the refresh before the tests read
        // the menus.
        Project().BeginUpdate();
        Page().SetActiveLayer(nullptr);
        Project().ClearGroup();
        switch (ASelection) {
        case selNone:
            break;
        case selBottom:
            Project().SelectLayer(Layers.front(), false);
            break;
        case selTop:
            Project().SelectLayer(Layers.back(), false);
            break;
        case selLocked:
            // The lock stays set after Select returns; a test that uses this selection must remove
            // it itself.
            Layers[1]->SetLock(true);
            Project().SelectLayer(Layers[1], false);
            break;
        case selGroup:
            Project().SelectLayer(Layers[0], true);
            Project().SelectLayer(Layers[1], true);
            break;
        }
        Project().EndUpdate(false);
        QTest::qWait(20);
    }

    // What the commands change, layer by layer in stacking order.
    QString State() const
    {
        // Each entry gives the layer's place in Layers (or Layers.size() when the layer is not
        // there), whether it is deleted, its angle, its lock and its two flips. For example,
        // "0:shown a90 l0 f10; " is the first-opened layer turned by 90 and flipped horizontally.
        // Entries follow the collection's order, so reordering changes the sequence of indices.
        QString out;
        const TGR32_LayerCollection& layers = Page().Layers();
        for (int i = 0; i < layers.Count(); ++i) {
            const TGR32_CoreLayer* layer = layers.Items(i);
            const auto at = std::find(Layers.begin(), Layers.end(), layer);
            const auto* image = dynamic_cast<const TGR32_ImageLayer*>(layer);
            out += QStringLiteral("%1:%2 a%3 l%4 f%5%6; ")
                       .arg(at - Layers.begin())
                       .arg(layer->Deleted() ? QStringLiteral("deleted") : QStringLiteral("shown"))
                       .arg(double(layer->Angle()))
                       .arg(int(layer->Lock()))
                       .arg(image && image->FlipX() ? 1 : 0)
                       .arg(image && image->FlipY() ? 1 : 0);
        }
        return out;
    }

    std::vector<TGR32_CoreLayer*> Layers; // the page's layers as opened, bottom first
};

// Each command's enabled state for each kind of selection, as the menus show it after the selection changed.
TEST_F(EditCommands, EnabledFollowsTheSelection)
{
    // For each selection the loop compares every command's enabled state with its column. It also
    // checks that the lock shows as checked only for the locked layer and that the popup matches
    // the selection kind.
    const std::vector<TSelection> states{selNone, selBottom, selTop, selLocked, selGroup};
    // Columns: nothing, bottom layer, top layer, a locked layer, two layers selected together.
    const std::map<QString, std::vector<bool>> expected{
        {QStringLiteral("MainMenuEditDelete"), {false, true, true, true, true}},
        {QStringLiteral("MainMenuEditSelectAll"), {true, true, true, true, true}},
        {QStringLiteral("WActiveLayerUp"), {false, true, false, false, false}},
        {QStringLiteral("WActiveLayerBringToFront"), {false, true, false, false, false}},
        {QStringLiteral("WActiveLayerDown"), {false, false, true, false, false}},
        {QStringLiteral("WActiveLayerSendToBack"), {false, false, true, false, false}},
        {QStringLiteral("WActiveLayerLock"), {false, true, true, true, false}},
        {QStringLiteral("WActiveLayerDec90"), {false, true, true, false, false}},
        {QStringLiteral("WActiveLayerInc90"), {false, true, true, false, false}},
        {QStringLiteral("MainMenuLayerRotate180"), {false, true, true, false, false}},
        {QStringLiteral("WActiveLayerFlipX"), {false, true, true, false, false}},
        {QStringLiteral("WActiveLayerFlipY"), {false, true, true, false, false}},
    };
    const QStringList popups{QStringLiteral("WProjectPopupNoLayers"), QStringLiteral("WProjectPopup"),
                             QStringLiteral("WProjectPopup"), QStringLiteral("WProjectPopup"),
                             QStringLiteral("WProjectPopupGroup")};
    for (size_t s = 0; s < states.size(); ++s) {
        Select(states[s]);
        for (const auto& [id, enabled] : expected) {
            // A missing action id stops the test, since dereferencing it below would crash.
            ASSERT_NE(Action(id), nullptr) << id.toStdString();
            EXPECT_EQ(Action(id)->isEnabled(), enabled[s]) << id.toStdString() << " in selection " << s;
        }
        EXPECT_EQ(Action(QStringLiteral("WActiveLayerLock"))->isChecked(), states[s] == selLocked) << s;
        EXPECT_EQ(Window->ProjectPopup()->objectName(), popups[int(s)]) << s;
    }
    // The menu bar holds them in the window's own menus.
    EXPECT_TRUE(Window->EditMenu()->actions().contains(Action(QStringLiteral("MainMenuEditUndo"))));
    EXPECT_EQ(Window->LayerMenu()->objectName(), QStringLiteral("MainMenuLayer"));
}

// Every command changes exactly what it should as one step: one undo gives back the project as it was, and redo
// the changed one.
TEST_F(EditCommands, EachCommandIsOneUndoStep)
{
    struct TCase {
        const char* Id;
        TSelection Selection;
        std::function<void(const std::vector<TGR32_CoreLayer*>&)> Check;
    };
    // The remainder folds turns of 360 degrees. For example, 270 turned by 180 reads back as 90,
    // and remainder(90−270−180, 360) = remainder(−360, 360) = 0.
    const auto turned = [](const TGR32_CoreLayer* ALayer, float ABefore, float ADelta) {
        const double diff = std::remainder(double(ALayer->Angle()) - ABefore - ADelta, 360.0);
        return std::fabs(diff) < 1e-3;
    };
    // The checks capture this map by reference and read it after the trigger, so it is filled with
    // the angles from before each command.
    std::map<const TGR32_CoreLayer*, float> angles;
    const std::vector<TCase> cases{
        {"MainMenuEditDelete", selBottom, [](auto& L) { EXPECT_TRUE(L.front()->Deleted()); }},
        {"MainMenuEditDelete", selGroup,
         [](auto& L) { EXPECT_TRUE(L[0]->Deleted() && L[1]->Deleted() && !L[2]->Deleted()); }},
        {"WActiveLayerUp", selBottom, [](auto& L) { EXPECT_GT(L.front()->Index(), L[1]->Index()); }},
        {"WActiveLayerBringToFront", selBottom,
         [](auto& L) { EXPECT_EQ(L.front()->Index(), L.front()->LayerCollection()->Count() - 1); }},
        {"WActiveLayerDown", selTop, [](auto& L) { EXPECT_LT(L.back()->Index(), L[L.size() - 2]->Index()); }},
        {"WActiveLayerSendToBack", selTop, [](auto& L) { EXPECT_LT(L.back()->Index(), L.front()->Index()); }},
        {"WActiveLayerLock", selBottom, [](auto& L) { EXPECT_TRUE(L.front()->Lock()); }},
        {"WActiveLayerLock", selLocked, [](auto& L) { EXPECT_FALSE(L[1]->Lock()); }},
        {"WActiveLayerDec90", selTop, [&](auto& L) { EXPECT_TRUE(turned(L.back(), angles[L.back()], -90)); }},
        {"WActiveLayerInc90", selTop, [&](auto& L) { EXPECT_TRUE(turned(L.back(), angles[L.back()], 90)); }},
        {"MainMenuLayerRotate180", selTop, [&](auto& L) { EXPECT_TRUE(turned(L.back(), angles[L.back()], 180)); }},
        {"WActiveLayerFlipX", selBottom,
         [](auto& L) { EXPECT_TRUE(dynamic_cast<TGR32_ImageLayer*>(L.front())->FlipX()); }},
        {"WActiveLayerFlipY", selBottom,
         [](auto& L) { EXPECT_TRUE(dynamic_cast<TGR32_ImageLayer*>(L.front())->FlipY()); }},
    };
    // Each case needs its command to change the state as exactly one history step. Undo must bring
    // back the same state, redo the changed one, and a final undo leaves the project ready for the
    // next case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + " in selection " + std::to_string(c.Selection));
        Select(c.Selection);
        const QString before = State();
        const int steps = Project().History().Index();
        for (const TGR32_CoreLayer* layer : Layers)
            angles[layer] = layer->Angle();
        Action(QString::fromLatin1(c.Id))->trigger();
        c.Check(Layers);
        const QString after = State();
        EXPECT_NE(after, before);
        // Redo must be disabled right after a new step, because the new step drops what was ahead
        // of it.
        EXPECT_EQ(Project().History().Index(), steps + 1);
        EXPECT_TRUE(Action(QStringLiteral("MainMenuEditUndo"))->isEnabled());
        EXPECT_FALSE(Action(QStringLiteral("MainMenuEditRedo"))->isEnabled());
        ASSERT_TRUE(Window->Commands().Run(QStringLiteral("MainMenuEditUndo")));
        EXPECT_EQ(State(), before);
        EXPECT_TRUE(Action(QStringLiteral("MainMenuEditRedo"))->isEnabled());
        ASSERT_TRUE(Window->Commands().Run(QStringLiteral("MainMenuEditRedo")));
        EXPECT_EQ(State(), after);
        Window->DoUndo();
        EXPECT_EQ(State(), before);
        if (c.Selection == selLocked) // the fixture's own lock is taken back too
            Layers[1]->SetLock(false);
    }
}

// "Выделить все" puts every visible layer into the group and leaves none active; it is no step of the history.
TEST_F(EditCommands, SelectAllTakesEveryVisibleLayer)
{
    // The middle layer is deleted first, so select-all must leave it out of the group.
    Layers[1]->Delete();
    Select(selTop);
    const int steps = Project().History().Index();
    Action(QStringLiteral("MainMenuEditSelectAll"))->trigger();
    EXPECT_EQ(Page().ActiveLayer(), nullptr);
    EXPECT_EQ(Project().SelectedGroup().size(), Layers.size() - 1);
    // Selecting does not add a history step.
    EXPECT_EQ(Project().History().Index(), steps);
    EXPECT_EQ(Window->ProjectPopup()->objectName(), QStringLiteral("WProjectPopupGroup"));
    // Deleting the whole group is one step.
    Action(QStringLiteral("MainMenuEditDelete"))->trigger();
    EXPECT_TRUE(Project().SelectedGroup().empty());
    for (const TGR32_CoreLayer* layer : Layers)
        EXPECT_TRUE(layer->Deleted());
    // One undo restores the whole group. The middle layer was deleted before the group delete, so
    // that undo does not bring it back.
    Window->DoUndo();
    for (size_t i = 0; i < Layers.size(); ++i)
        EXPECT_EQ(Layers[i]->Deleted(), i == 1) << i;
}

// The keys of the commands reach them through the window, with the editing area focused.
TEST_F(EditCommands, ShortcutsRunTheCommands)
{
    // Window shortcuts fire only in the active window, so the test waits for activation and
    // focuses the editing area before sending keys.
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->ProjectView().setFocus();
    Select(selBottom);
    TGR32_CoreLayer* bottom = Layers.front();
    const int index = bottom->Index();
    // Ctrl+PageUp raises the bottom layer, Ctrl+Z takes the raise back, and Ctrl+Y redoes it.
    QTest::keyClick(Window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_GT(bottom->Index(), index);
    QTest::keyClick(Window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bottom->Index(), index);
    QTest::keyClick(Window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_GT(bottom->Index(), index);
    // The platform's own redo key as well, where it is another.
    if (QKeySequence(QKeySequence::Redo) != QKeySequence(Qt::CTRL | Qt::Key_Y)) {
        QTest::keyClick(Window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(bottom->Index(), index);
        QTest::keySequence(Window.get(), QKeySequence(QKeySequence::Redo));
        EXPECT_GT(bottom->Index(), index);
    }
    // Ctrl+End sends the raised layer back to the bottom, where its index is the original one
    // again.
    QTest::keyClick(Window.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bottom->Index(), index);
    QTest::keyClick(Window.get(), Qt::Key_Delete);
    EXPECT_TRUE(bottom->Deleted());
    // The bottom layer is deleted now, so select-all finds one layer fewer.
    QTest::keyClick(Window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Project().SelectedGroup().size(), Layers.size() - 1);
}

// The program's key table: each key belongs to its command, and no two window-wide actions share a key (Qt runs
// neither of them then).
TEST_F(EditCommands, KeyTable)
{
    // Each listed key must be among the action's shortcuts; an action may hold more than one.
    const std::vector<std::pair<QKeySequence, const char*>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_N), "MainMenuFileNewCollage"},
        {QKeySequence(Qt::CTRL | Qt::Key_O), "MainMenuFileOpen"},
        {QKeySequence(Qt::CTRL | Qt::Key_S), "MainMenuFileSave"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "MainMenuFileSaveAsImage"},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "MainMenuEditUndo"},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), "MainMenuEditRedo"},
        {QKeySequence(Qt::CTRL | Qt::Key_A), "MainMenuEditSelectAll"},
        {QKeySequence(Qt::CTRL | Qt::Key_F), "WMenuAddPhoto"},
        {QKeySequence(Qt::CTRL | Qt::Key_K), "WMenuAddCollageGrid"},
        {QKeySequence(Qt::CTRL | Qt::Key_T), "WMenuAddText"},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), "WActiveLayerUp"},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), "WActiveLayerDown"},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), "WActiveLayerBringToFront"},
        {QKeySequence(Qt::CTRL | Qt::Key_End), "WActiveLayerSendToBack"},
        {QKeySequence(Qt::CTRL | Qt::Key_X), "MainMenuEditCut"},
        {QKeySequence(Qt::CTRL | Qt::Key_C), "MainMenuEditCopy"},
        {QKeySequence(Qt::CTRL | Qt::Key_V), "MainMenuEditPaste"},
        {QKeySequence(Qt::Key_Delete), "MainMenuEditDelete"},
    };
    for (const auto& [key, id] : keys) {
        QAction* action = Action(QString::fromLatin1(id));
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(action->shortcuts().contains(key)) << id << " " << key.toString().toStdString();
    }
    // Only window- and application-wide shortcuts can clash, so actions with a narrower context
    // are skipped. The same action may repeat a key, but two actions may not share one.
    QHash<QKeySequence, QString> owners;
    for (QAction* action : Window->findChildren<QAction*>()) {
        if (action->shortcutContext() != Qt::WindowShortcut && action->shortcutContext() != Qt::ApplicationShortcut)
            continue;
        for (const QKeySequence& key : action->shortcuts()) {
            const QString owner = owners.value(key);
            EXPECT_TRUE(owner.isEmpty() || owner == action->objectName())
                << key.toString().toStdString() << ": " << owner.toStdString() << " and "
                << action->objectName().toStdString();
            owners.insert(key, action->objectName());
        }
    }
}

// A right click in the editing area opens the menu of the selection there.
TEST_F(EditCommands, TheContextMenuFollowsTheSelection)
{
    Select(selGroup);
    // The event is sent straight to the viewport at (10, 10) and carries the matching global
    // position, as a real right click would.
    QWidget* area = Window->ProjectView().viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), area->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(area, &event);
    QMenu* shown = Window->findChild<QMenu*>(QStringLiteral("WProjectPopupGroup"));
    ASSERT_NE(shown, nullptr);
    // The menu is expected to become visible within a second while events are processed.
    EXPECT_TRUE(QTest::qWaitFor([shown] { return shown->isVisible(); }, 1000));
    EXPECT_TRUE(shown->actions().contains(Action(QStringLiteral("MainMenuEditDelete"))));
    EXPECT_TRUE(Action(QStringLiteral("MainMenuEditDelete"))->isEnabled());
    // The popup is closed so that it is not left open for teardown.
    shown->close();
}

} // namespace

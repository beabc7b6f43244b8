// The layer tool strip, the centring, alignment and looks commands, the multi-selection's commands and snapping, on
// a real project: what each offers for each kind of selection in the strip, the menus and the context menu, what
// each does, and that one undo takes it back exactly.
#include "TWPlimsorMain.h"

#include "EditWindowFixture.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextLayer.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TMainThemes.h"
#include "TWControlLayerPanel.h"
#include "TWSettignsProject.h"
#include "TZelCommandTable.h"
#include "TZelLayerCommands.h"
#include "TZelMenuTables.h"
#include "TZelMessageBox.h"
#include "TZelSon.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

enum TSelection { selNone, selPicture, selLocked, selText, selClipart, selGroup, selLockedGroup, selCount };
const char* const SelectionNames[] = {"none", "picture", "locked picture", "text", "clipart", "group",
                                     "group with a locked layer"};

class LayerStrip : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const TGR32_LayerCollection& layers = Page().Layers();
        for (int i = 0; i < layers.Count(); ++i) {
            TGR32_CoreLayer* layer = layers.Items(i);
            if (layer->Deleted())
                continue;
            if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer)) {
                const bool plain = picture->Mask().Name().isEmpty() && picture->Frame().Name().isEmpty();
                (plain ? Pictures : Dressed).push_back(layer);
            } else if (dynamic_cast<TGR32_TextLayer*>(layer))
                Text = layer;
            else if (dynamic_cast<TGR32_ClipartLayer*>(layer))
                Clipart = layer;
            else if (dynamic_cast<TGR32_ShapeLayer*>(layer))
                Shape = layer;
        }
        ASSERT_GE(Pictures.size(), 3u);
        ASSERT_FALSE(Dressed.empty());
        ASSERT_TRUE(Text && Clipart && Shape);
    }

    TGR32_CorePage& Page() const { return *Project().ActivePage(); }
    QAction* Action(const QString& AId) const { return Window->Commands().Action(AId); }
    TWControlLayerPanel& Strip() const { return *Window->LayerStrip(); }
    TGR32_TransformLayer& Frame() const { return Window->ProjectView().Surface().TransformLayer(); }

    // The selection as a click in the editing area leaves it; the menus and the strip follow through the window's
    // refresh.
    void Select(TSelection ASelection)
    {
        Project().BeginUpdate();
        Page().SetActiveLayer(nullptr);
        Project().ClearGroup();
        Pictures[1]->SetLock(ASelection == selLocked || ASelection == selLockedGroup);
        switch (ASelection) {
        case selNone:
        case selCount:
            break;
        case selPicture:
            Project().SelectLayer(Pictures[0], false);
            break;
        case selLocked:
            Project().SelectLayer(Pictures[1], false);
            break;
        case selText:
            Project().SelectLayer(Text, false);
            break;
        case selClipart:
            Project().SelectLayer(Clipart, false);
            break;
        case selGroup:
        case selLockedGroup:
            for (TGR32_CoreLayer* layer : Pictures)
                Project().SelectLayer(layer, true);
            break;
        }
        Project().EndUpdate(false);
        Window->Commands().Refresh();
        QTest::qWait(20);
    }

    // The visible entries of a menu by name (submenus by their own name), separators left out.
    static QStringList Shown(const QMenu* AMenu)
    {
        QStringList names;
        for (const QAction* action : AMenu->actions())
            if (!action->isSeparator() && action->isVisible())
                names << (action->menu() ? action->menu()->objectName() : action->objectName());
        return names;
    }

    std::vector<TGR32_CoreLayer*> Pictures; // photos without mask and frame, bottom first
    std::vector<TGR32_CoreLayer*> Dressed;  // photos with a mask or a frame
    TGR32_CoreLayer* Text = nullptr;
    TGR32_CoreLayer* Clipart = nullptr;
    TGR32_CoreLayer* Shape = nullptr;
};

// Enabled states for each kind of selection, the same wherever the command is shown; and which strip buttons show.
TEST_F(LayerStrip, CommandsFollowTheSelection)
{
    const bool clipartMask = !dynamic_cast<TGR32_ClipartLayer*>(Clipart)->Mask().Name().isEmpty();
    // Columns: none, picture, locked picture, text, clipart, group, group with a locked layer. A locked member keeps
    // the group from moving or resizing, but not from being deleted.
    const std::map<QString, std::vector<bool>> enabled{
        {QStringLiteral("MainMenuLayerCenteredHorizontal"), {false, true, false, true, true, true, false}},
        {QStringLiteral("MainMenuLayerCenteredAbsolute"), {false, true, false, true, true, true, false}},
        {QStringLiteral("WLayerCenteredPopupVertical"), {false, true, false, true, true, false, false}},
        {QStringLiteral("WGroupLayerCenteredAbsolute"), {false, false, false, false, false, true, false}},
        {QStringLiteral("WGroupLayerAlignedLeft"), {false, false, false, false, false, true, false}},
        {QStringLiteral("WGroupLayerAlignedSizeMaxHeight"), {false, false, false, false, false, true, false}},
        {QStringLiteral("WGroupLayerDelete"), {false, false, false, false, false, true, true}},
        {QStringLiteral("MainMenuEditDelete"), {false, true, true, true, true, true, true}},
        {QStringLiteral("MainMenuLayerDecorContour"), {false, true, false, true, false, false, false}},
        {QStringLiteral("MainMenuLayerDecorShadow"), {false, true, false, true, true, false, false}},
        {QStringLiteral("MainMenuLayerDecorMask"), {false, false, false, false, clipartMask, false, false}},
        {QStringLiteral("MainMenuLayerDecorFrame"), {false, false, false, false, false, false, false}},
        {QStringLiteral("WProjectPopupKeepProportions"), {false, true, true, true, true, false, false}},
        {QStringLiteral("WActiveLayerLock"), {false, true, true, true, true, false, false}},
    };
    // Strip buttons: shown, and enabled when shown.
    struct TButtonRow {
        const char* Name;
        std::vector<bool> Shown;
        std::vector<bool> Enabled;
    };
    const std::vector<bool> layerShown{true, true, true, true, true, false, false};
    const std::vector<bool> groupShown{false, false, false, false, false, true, true};
    const std::vector<TButtonRow> buttons{
        {"WActiveLayerInc90", layerShown, {false, true, false, true, true, false, false}},
        {"WActiveLayerLock", layerShown, {false, true, true, true, true, false, false}},
        {"WActiveLayerCentered", layerShown, {false, true, false, true, true, false, false}},
        {"WActiveLayerDelete", layerShown, {false, true, true, true, true, false, false}},
        {"WActiveLayerFlipX", layerShown, {false, true, false, true, true, false, false}},
        {"WMagnet", {true, true, true, true, true, true, true}, {true, true, true, true, true, true, true}},
        {"WGroupLayerCentered", groupShown, {false, false, false, false, false, true, false}},
        {"WGroupLayerAligned", groupShown, {false, false, false, false, false, true, false}},
        {"WGroupLayerAlignedSize", groupShown, {false, false, false, false, false, true, false}},
        {"WGroupLayerDelete", groupShown, {false, false, false, false, false, true, true}},
    };
    for (int s = 0; s < selCount; ++s) {
        SCOPED_TRACE(SelectionNames[s]);
        Select(TSelection(s));
        for (const auto& [id, row] : enabled) {
            ASSERT_NE(Action(id), nullptr) << id.toStdString();
            EXPECT_EQ(Action(id)->isEnabled(), row[size_t(s)]) << id.toStdString();
        }
        for (const TButtonRow& row : buttons) {
            QToolButton* button = Strip().Button(QString::fromLatin1(row.Name));
            ASSERT_NE(button, nullptr) << row.Name;
            EXPECT_EQ(button->isVisible(), row.Shown[size_t(s)]) << row.Name;
            if (row.Shown[size_t(s)]) {
                EXPECT_EQ(button->isEnabled(), row.Enabled[size_t(s)]) << row.Name;
            }
        }
        // The context menu of the selection offers the same commands in the same states.
        QMenu* popup = Window->ProjectPopup();
        emit popup->aboutToShow();
        for (QMenu* submenu : popup->findChildren<QMenu*>())
            for (QAction* action : submenu->actions())
                if (enabled.count(action->objectName())) {
                    EXPECT_EQ(action->isEnabled(), enabled.at(action->objectName())[size_t(s)])
                        << action->objectName().toStdString() << " in " << submenu->objectName().toStdString();
                }
        // A submenu with nothing to run is disabled itself (the looks of a locked layer, say).
        if (QMenu* decor = popup->findChild<QMenu*>(QStringLiteral("WProjectPopupDecor"))) {
            EXPECT_EQ(decor->menuAction()->isEnabled(), s == selPicture || s == selText || s == selClipart);
        }
        emit popup->aboutToHide();
    }
}

// The context menu of a layer keeps the order of its items and leaves out what the layer's class has no use for;
// the items hidden there come back for the main menu.
TEST_F(LayerStrip, LayerContextMenuByClass)
{
    const QStringList all{QStringLiteral("MainMenuEditCut"),        QStringLiteral("MainMenuEditCopy"),
                          QStringLiteral("MainMenuEditPaste"),      QStringLiteral("MainMenuEditDelete"),
                          QStringLiteral("WProjectPopupRotate"),
                          QStringLiteral("WProjectPopupFlip"),      QStringLiteral("WProjectPopupOrder"),
                          QStringLiteral("WProjectPopupCentered"),  QStringLiteral("WProjectPopupDecor"),
                          QStringLiteral("WProjectPopupKeepProportions"), QStringLiteral("WProjectPopupProperty"),
                          QStringLiteral("WActiveLayerLock")};
    QStringList noFlip = all;
    noFlip.removeAll(QStringLiteral("WProjectPopupFlip"));
    // A photo's own items: replacing it, cropping it, and making it the page's background.
    QStringList photo = all;
    photo.insert(photo.indexOf(QStringLiteral("MainMenuEditDelete")) + 1, QStringLiteral("WProjectPopupReplacePhoto"));
    photo.insert(photo.indexOf(QStringLiteral("WProjectPopupRotate")), QStringLiteral("WProjectPopupCrop"));
    photo.insert(photo.indexOf(QStringLiteral("WProjectPopupKeepProportions")) + 1,
                 QStringLiteral("MainMenuLayerSetAsBackground"));
    photo.insert(photo.indexOf(QStringLiteral("WProjectPopupKeepProportions")), QStringLiteral("WProjectPopupLayerShape"));
    // Texts and shapes: their colour and fill; texts: their style.
    const QString keep = QStringLiteral("WProjectPopupKeepProportions");
    QStringList text = noFlip, shape = all;
    text.insert(text.indexOf(keep), QStringLiteral("WProjectPopupColorFill"));
    text.insert(text.indexOf(keep), QStringLiteral("WProjectPopupTextStyle"));
    shape.insert(shape.indexOf(keep), QStringLiteral("WProjectPopupColorFill"));
    // The properties item names what it opens.
    const std::map<TGR32_CoreLayer*, QString> captions{{Pictures[0], QStringLiteral("Свойства изображения")},
                                                       {Clipart, QStringLiteral("Свойства рисунка")},
                                                       {Text, QStringLiteral("Свойства текста")},
                                                       {Shape, QStringLiteral("Свойства фигуры")}};
    const std::vector<std::pair<TGR32_CoreLayer*, QStringList>> cases{
        {Pictures[0], photo}, {Clipart, all}, {Text, text}, {Shape, shape}};
    for (const auto& [layer, expected] : cases) {
        SCOPED_TRACE(layer->ClassName().toStdString());
        Select(selNone);
        Project().BeginUpdate();
        Project().SelectLayer(layer, false);
        Project().EndUpdate(false);
        QMenu* popup = Window->ProjectPopup();
        ASSERT_EQ(popup->objectName(), QStringLiteral("WProjectPopup"));
        popup->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 1000));
        EXPECT_EQ(Shown(popup), expected);
        EXPECT_EQ(Action(QStringLiteral("WProjectPopupProperty"))->text(), captions.at(layer));
        popup->close();
        ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 1000));
        for (QAction* action : popup->actions())
            EXPECT_TRUE(action->isVisible() || action->isSeparator()) << action->objectName().toStdString();
    }
    // Each class's list of hidden items, including those of commands still to come.
    EXPECT_EQ(ZelLayerPopupHidden(Text),
              (QStringList{QStringLiteral("WProjectPopupReplacePhoto"), QStringLiteral("WProjectPopupCrop"),
                           QStringLiteral("Flip"), QStringLiteral("WProjectPopupLayerShape"),
                           QStringLiteral("MainMenuLayerSetAsBackground"), QStringLiteral("WProjectPopupFillSlot")}));
    EXPECT_TRUE(ZelLayerPopupHidden(Pictures[0]).contains(QStringLiteral("WProjectPopupTextStyle")));
    EXPECT_FALSE(ZelLayerPopupHidden(Shape).contains(QStringLiteral("WProjectPopupColorFill")));
}

// The multi-selection's commands and centring: each changes what it should as one step; undo gives back the
// project's tags exactly and redo the changed ones.
TEST_F(LayerStrip, GroupAndCentreCommandsAreOneStep)
{
    const auto near = [](double A, double B) { return std::fabs(A - B) < 0.01; };
    const TFloatPoint centre{Page().Width() / 2.0f, Page().Height() / 2.0f};
    const auto unionOf = [this] {
        TFloatRect u = Pictures.front()->BoundSize();
        for (const TGR32_CoreLayer* layer : Pictures) {
            const TFloatRect& b = layer->BoundSize();
            u = {std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
                 std::max(u.Bottom, b.Bottom)};
        }
        return u;
    };
    struct TCase {
        const char* Id;
        TSelection Selection;
        std::function<void()> Check;
    };
    TFloatRect before;
    float widest = 0, lowest = INFINITY;
    // Every case is taken back before the next: the switches start from these.
    const bool textShadow = Text->Shadow().Enable();
    const bool textContour = dynamic_cast<TGR32_TextLayer*>(Text)->Text().ContureEnable();
    const bool pictureContour = dynamic_cast<TGR32_PictureLayer*>(Pictures[0])->ContureEnable();
    const std::vector<TCase> cases{
        {"WGroupLayerAlignedLeft", selGroup,
         [&] {
             for (const TGR32_CoreLayer* layer : Pictures)
                 EXPECT_TRUE(near(layer->BoundSize().Left, before.Left));
         }},
        {"WGroupLayerAlignedBottom", selGroup,
         [&] {
             for (const TGR32_CoreLayer* layer : Pictures)
                 EXPECT_TRUE(near(layer->BoundSize().Bottom, before.Bottom));
         }},
        {"WGroupLayerAlignedSizeMaxWidth", selGroup,
         [&] {
             for (const TGR32_CoreLayer* layer : Pictures)
                 EXPECT_TRUE(near(std::fabs(layer->Location().Width()), widest));
         }},
        {"WGroupLayerAlignedSizeMinHeight", selGroup,
         [&] {
             for (const TGR32_CoreLayer* layer : Pictures)
                 EXPECT_TRUE(near(std::fabs(layer->Location().Height()), lowest));
         }},
        {"WGroupLayerCenteredAbsolute", selGroup,
         [&] {
             EXPECT_TRUE(near(unionOf().Center().X, centre.X));
             EXPECT_TRUE(near(unionOf().Center().Y, centre.Y));
         }},
        {"WGroupLayerCenteredVertical", selGroup,
         [&] {
             EXPECT_TRUE(near(unionOf().Center().X, before.Center().X));
             EXPECT_TRUE(near(unionOf().Center().Y, centre.Y));
         }},
        // The menu's centring serves the group as well.
        {"MainMenuLayerCenteredHorizontal", selGroup,
         [&] {
             EXPECT_TRUE(near(unionOf().Center().X, centre.X));
             EXPECT_TRUE(near(unionOf().Center().Y, before.Center().Y));
         }},
        {"MainMenuLayerCenteredAbsolute", selPicture,
         [&] {
             EXPECT_TRUE(near(Pictures[0]->BoundSize().Center().X, centre.X));
             EXPECT_TRUE(near(Pictures[0]->BoundSize().Center().Y, centre.Y));
         }},
        {"WLayerCenteredPopupHorizontal", selText,
         [&] { EXPECT_TRUE(near(Text->BoundSize().Center().X, centre.X)); }},
        {"WGroupLayerDelete", selGroup,
         [&] {
             for (const TGR32_CoreLayer* layer : Pictures)
                 EXPECT_TRUE(layer->Deleted());
         }},
        {"MainMenuLayerDecorShadow", selText, [&] { EXPECT_NE(Text->Shadow().Enable(), textShadow); }},
        {"MainMenuLayerDecorContour", selText,
         [&] { EXPECT_NE(dynamic_cast<TGR32_TextLayer*>(Text)->Text().ContureEnable(), textContour); }},
        {"MainMenuLayerDecorContour", selPicture,
         [&] { EXPECT_NE(dynamic_cast<TGR32_PictureLayer*>(Pictures[0])->ContureEnable(), pictureContour); }},
    };
    // Photos of different sizes, off the page centre, so that every command has something to do.
    Window->EditSelection([this](TGR32_CorePage&) {
        for (size_t i = 0; i < Pictures.size(); ++i) {
            const TFloatRect r = Pictures[i]->Location();
            const float grow = 8.0f * float(i);
            Pictures[i]->SetLocation({r.Left + 3 + grow, r.Top + 5, r.Right + 3 + 2 * grow, r.Bottom + 5 + grow});
        }
    });
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + " with " + SelectionNames[c.Selection]);
        Select(c.Selection);
        ASSERT_TRUE(Action(QString::fromLatin1(c.Id))->isEnabled());
        before = c.Selection == selGroup ? unionOf() : TFloatRect{};
        widest = 0;
        lowest = INFINITY;
        for (const TGR32_CoreLayer* layer : Pictures) {
            widest = std::max(widest, std::fabs(layer->Location().Width()));
            lowest = std::min(lowest, std::fabs(layer->Location().Height()));
        }
        const QByteArray tagsBefore = Tags();
        const int steps = Project().History().Index();
        Action(QString::fromLatin1(c.Id))->trigger();
        c.Check();
        const QByteArray tagsAfter = Tags();
        EXPECT_TRUE(tagsAfter != tagsBefore);
        EXPECT_EQ(Project().History().Index(), steps + 1);
        Window->DoUndo();
        EXPECT_TRUE(Tags() == tagsBefore);
        Window->DoRedo();
        EXPECT_TRUE(Tags() == tagsAfter);
        Window->DoUndo();
    }
}

// A photo with a mask and a frame offers both switches, checked from their state; a locked one shows them but
// does not let them change.
TEST_F(LayerStrip, MaskAndFrameSwitchesOfADressedPhoto)
{
    auto* picture = dynamic_cast<TGR32_PictureLayer*>(Dressed.front());
    Select(selNone);
    Project().BeginUpdate();
    Project().SelectLayer(picture, false);
    Project().EndUpdate(false);
    Window->Commands().Refresh();
    const bool hasMask = !picture->Mask().Name().isEmpty(), hasFrame = !picture->Frame().Name().isEmpty();
    const std::vector<std::tuple<const char*, bool, std::function<bool()>>> switches{
        {"MainMenuLayerDecorMask", hasMask, [picture] { return picture->MaskEnable(); }},
        {"MainMenuLayerDecorFrame", hasFrame, [picture] { return picture->Frame().Enable(); }},
    };
    for (const auto& [id, offered, state] : switches) {
        SCOPED_TRACE(id);
        QAction* action = Action(QString::fromLatin1(id));
        EXPECT_EQ(action->isEnabled(), offered);
        if (!offered)
            continue;
        const bool was = state();
        EXPECT_EQ(action->isChecked(), was);
        const QByteArray tags = Tags();
        action->trigger();
        EXPECT_EQ(state(), !was);
        EXPECT_EQ(action->isChecked(), !was);
        Window->DoUndo();
        EXPECT_EQ(state(), was);
        EXPECT_TRUE(Tags() == tags);
        // Locked: the state still shows, nothing changes.
        Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetLock(true); });
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->isChecked(), was);
        EXPECT_FALSE(ZelDecorToggle(*picture, id == std::string("MainMenuLayerDecorMask") ? TZelDecor::Mask
                                                                                          : TZelDecor::Frame));
        EXPECT_EQ(state(), was);
        Window->DoUndo();
    }
    EXPECT_TRUE(hasMask || hasFrame);
}

// "Сохранять пропорции" trades the two drag modes; twice gives the old ones back. It is no step of the history.
TEST_F(LayerStrip, KeepProportionsTwiceRestoresTheDragModes)
{
    Select(selPicture);
    const std::vector<std::pair<TGR32_TransformLayerDragMode, TGR32_TransformLayerDragMode>> starts{
        {tldmFree, tldmFreeProportion}, {tldmCenter, tldmMixed}, {tldmCenterProportion, tldmCenterProportion}};
    QAction* action = Action(QStringLiteral("WProjectPopupKeepProportions"));
    for (const auto& [primary, secondary] : starts) {
        Frame().SetPrimaryDragMode(primary);
        Frame().SetSecondaryDragMode(secondary);
        Window->Commands().Refresh();
        const bool proportional = [](TGR32_TransformLayerDragMode AMode) {
            return AMode == tldmFreeProportion || AMode == tldmCenterProportion || AMode == tldmMixed;
        }(secondary);
        const int steps = Project().History().Index();
        action->trigger();
        EXPECT_EQ(Frame().PrimaryDragMode(), secondary);
        EXPECT_EQ(Frame().SecondaryDragMode(), primary);
        EXPECT_EQ(action->isChecked(), proportional);
        action->trigger();
        EXPECT_EQ(Frame().PrimaryDragMode(), primary);
        EXPECT_EQ(Frame().SecondaryDragMode(), secondary);
        EXPECT_EQ(Project().History().Index(), steps);
    }
}

// The snapping items of "Настройки" and of the strip's drop-down are the same commands: a choice in one shows in
// the other, lives in the layer frame (where the settings dialog reads it) and is written to the environment file.
TEST_F(LayerStrip, SnappingMenuAndStripInStep)
{
    Select(selPicture);
    QMenu* settings = Window->findChild<QMenu*>(QStringLiteral("MainMenuSettingsMagnet"));
    QMenu* strip = Strip().DropDown(QStringLiteral("WMagnetPopup"));
    ASSERT_TRUE(settings && strip);
    EXPECT_EQ(Shown(settings), Shown(strip));
    const QStringList modes{QStringLiteral("MainMenuSettingsMagnetNone"), QStringLiteral("MainMenuSettingsMagnetAll"),
                            QStringLiteral("MainMenuSettingsMagnetUser")};
    const QString envFile = User.filePath(QStringLiteral("Config/Env.son"));
    for (const int mode : {2, 1, 0, 2}) {
        SCOPED_TRACE(mode);
        // Alternate between the two places the user can choose from.
        QMenu* from = mode % 2 ? settings : strip;
        QAction* item = nullptr;
        for (QAction* action : from->actions())
            if (action->objectName() == modes[mode])
                item = action;
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(Frame().MagnetMode(), mode);
        for (QMenu* menu : {settings, strip})
            for (QAction* action : menu->actions())
                if (modes.contains(action->objectName())) {
                    EXPECT_EQ(action->isChecked(), action->objectName() == modes[mode])
                        << action->objectName().toStdString();
                }
        EXPECT_EQ(TWSettignsProject::TValues::Read(Project(), Window->ProjectView().Surface()).MagnetMode, mode);
        QFile env(envFile);
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        EXPECT_TRUE(env.readAll().contains("MagnetMode"));
    }
    QAction* bySize = Action(QStringLiteral("MainMenuSettingsMagnetBySize"));
    const bool was = Frame().MagnetBySizeEnabled();
    bySize->trigger();
    EXPECT_EQ(Frame().MagnetBySizeEnabled(), !was);
    EXPECT_EQ(bySize->isChecked(), !was);
    bySize->trigger();
    EXPECT_EQ(Frame().MagnetBySizeEnabled(), was);
}

// The strip's own behaviour: the lock button's two faces, drop-downs opening one pixel below their button, the page
// buttons at the end with the width rule.
TEST_F(LayerStrip, LockFacesDropDownsAndPageButtons)
{
    Select(selPicture);
    QToolButton* lock = Strip().Button(QStringLiteral("WActiveLayerLock"));
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Заблокировать слой"));
    const QImage open = lock->icon().pixmap(20, 20).toImage();
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_TRUE(Pictures[0]->Lock());
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Разблокировать слой"));
    EXPECT_NE(lock->icon().pixmap(20, 20).toImage(), open);
    // Locked: the turning buttons give way, the lock and delete stay.
    EXPECT_FALSE(Strip().Button(QStringLiteral("WActiveLayerInc90"))->isEnabled());
    EXPECT_TRUE(Strip().Button(QStringLiteral("WActiveLayerDelete"))->isEnabled());
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_FALSE(Pictures[0]->Lock());

    QToolButton* centred = Strip().Button(QStringLiteral("WActiveLayerCentered"));
    QMenu* menu = Strip().DropDown(QStringLiteral("WLayerCenteredPopup"));
    QTest::mouseClick(centred, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
    EXPECT_EQ(menu->pos(), centred->mapToGlobal(QPoint(0, centred->height() + 1)));
    EXPECT_EQ(Shown(menu), (QStringList{QStringLiteral("WLayerCenteredPopupHorizontal"),
                                        QStringLiteral("WLayerCenteredPopupVertical"),
                                        QStringLiteral("WLayerCenteredPopupAbsolute")}));
    menu->close();

    // The page buttons: the new-page button opens the window's new-page menu and follows its command.
    QToolButton* add = Strip().Button(QStringLiteral("WButtonAddPage"));
    ASSERT_NE(add, nullptr);
    QMenu* pageMenu = Window->NewPageMenu();
    QTest::qWait(20);
    EXPECT_EQ(add->width(), TWControlLayerPanel::WidePageButton);
    EXPECT_EQ(add->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([pageMenu] { return pageMenu->isVisible(); }, 1000));
    EXPECT_EQ(pageMenu->pos(), TWControlLayerPanel::DropDownPoint(add));
    pageMenu->close();
    Window->Commands().Action(QStringLiteral("WButtonAddPage"))->setEnabled(false);
    EXPECT_FALSE(add->isEnabled());
    // The width rule itself: the caption only while the lock button's left plus 240 stays inside the strip.
    const std::vector<std::tuple<int, int, bool>> rule{{100, 341, true}, {100, 340, false}, {0, 239, false}};
    for (const auto& [left, width, wide] : rule)
        EXPECT_EQ(TWControlLayerPanel::PageButtonWide(left, width), wide) << left << " " << width;
}

// Which groups of buttons show: a table over the selection.
TEST(LayerStripVisibility, FollowsPageLayerAndGroup)
{
    using P = TWControlLayerPanel;
    struct TCase {
        P::TState State;
        P::TVisibility Expected;
    };
    const std::vector<TCase> cases{
        {{false, true, true, false, 0}, {false, false, false, false, false}}, // start panel
        {{true, false, false, false, 0}, {false, false, false, false, false}}, // no page
        {{true, true, false, false, 0}, {true, true, false, true, true}},     // page, nothing selected
        {{true, true, true, true, 0}, {true, true, false, true, true}},       // a (locked) layer
        {{true, true, false, false, 3}, {true, false, true, true, true}},     // a group
        {{true, true, true, false, 2}, {true, false, false, true, true}},     // never both at once
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(P::Visibility(cases[i].State) == cases[i].Expected) << i;
}

} // namespace

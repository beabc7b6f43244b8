// A random run of editing commands through the command table on a real project, with random selection changes in
// between: undoing everything gives back the project's tags as opened, and redoing everything the tags at the end.
// Each run prints its seed when it fails; run it again with PLIMSOR_RANDOM_SEED=<seed> for the same sequence.
#include "TWPlimsorMain.h"

#include "EditWindowFixture.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TMainThemes.h"
#include "TZelCommandTable.h"
#include "TZelMessageBox.h"
#include "TZelSon.h"

#include <QAction>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace {

// The commands a run draws from, with their weights (deleting is drawn less often, so the page does not empty
// at once). Further editing commands (paste, adding photos, page moves) join this table.
struct TRandomCommand {
    const char* Id;
    int Weight;
};
const TRandomCommand RandomCommandTable[] = {
    {"WActiveLayerUp", 3},
    {"WActiveLayerDown", 3},
    {"WActiveLayerBringToFront", 2},
    {"WActiveLayerSendToBack", 2},
    {"WActiveLayerLock", 2},
    {"WActiveLayerInc90", 2},
    {"WActiveLayerDec90", 2},
    {"MainMenuLayerRotate180", 1},
    {"MainMenuLayerRotateReset", 1},
    {"WActiveLayerFlipX", 2},
    {"WActiveLayerFlipY", 2},
    {"MainMenuLayerCenteredHorizontal", 1},
    {"MainMenuLayerCenteredVertical", 1},
    {"MainMenuLayerCenteredAbsolute", 1},
    {"WLayerCenteredPopupHorizontal", 1},
    {"WGroupLayerCenteredAbsolute", 2},
    {"WGroupLayerCenteredVertical", 1},
    {"WGroupLayerAlignedLeft", 2},
    {"WGroupLayerAlignedTop", 1},
    {"WGroupLayerAlignedRight", 1},
    {"WGroupLayerAlignedBottom", 1},
    {"WGroupLayerAlignedSizeMinWidth", 1},
    {"WGroupLayerAlignedSizeMaxWidth", 1},
    {"WGroupLayerAlignedSizeMinHeight", 1},
    {"WGroupLayerAlignedSizeMaxHeight", 1},
    {"MainMenuLayerDecorContour", 1},
    {"MainMenuLayerDecorShadow", 1},
    {"MainMenuLayerDecorMask", 1},
    {"MainMenuLayerDecorFrame", 1},
    {"MainMenuEditSelectAll", 2},
    {"MainMenuEditDelete", 1},
    {"WGroupLayerDelete", 1},
    {"MainMenuEditUndo", 3},
    {"MainMenuEditRedo", 2},
    // Pages (the deletion asks, and the run says yes).
    {"WNewPagePopupMenuBlank", 1},
    {"WNewPagePopupMenuCopy", 1},
    {"WNewPagePopupMenuCopyBackground", 1},
    {"WButtonPreviewPanelDeletePage", 1},
    {"WPreviewPanelPopupMenuMoveUp", 1},
    {"WPreviewPanelPopupMenuMoveDown", 1},
};

class RandomCommands : public EditWindowFixture
{
protected:
    // The document without the font scales of stretched texts: those follow the scale the text was last drawn at,
    // which changes with the window's layout (the page list shows from two pages on) and with page previews, not
    // with any command.
    QByteArray Tags() const
    {
        QList<QByteArray> kept;
        bool inside = false;
        for (const QByteArray& line : EditWindowFixture::Tags().split('\n')) {
            const QByteArray tag = line.trimmed();
            if (tag == "<FontScale>")
                inside = true;
            else if (tag == "</FontScale>")
                inside = false;
            else if (!inside)
                kept << line;
        }
        return kept.join('\n');
    }

    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // The page question is answered yes, so that page deletions run too.
        TZelMessageBox::Answerer() = [](const TZelMessageBox::TRequest& ARequest) {
            return ARequest.Text == QStringLiteral("Удалить страницу?") ? TZelMessageBox::idYes
                                                                          : TZelMessageBox::idOk;
        };
    }

    // A click on a random visible layer (with Shift now and then), or on empty space.
    void ChangeSelection(std::mt19937& ARandom)
    {
        TGR32_CorePage* page = Project().ActivePage();
        std::vector<TGR32_CoreLayer*> layers;
        for (int i = 0; i < page->Layers().Count(); ++i)
            if (TGR32_CoreLayer* layer = page->Layers().Items(i); !layer->Deleted() && layer->Visible())
                layers.push_back(layer);
        Project().BeginUpdate();
        const int kind = int(ARandom() % 4);
        if (kind == 0 || layers.empty()) {
            page->SetActiveLayer(nullptr);
            Project().ClearGroup();
        } else {
            Project().SelectLayer(layers[ARandom() % layers.size()], kind == 3);
        }
        Project().EndUpdate(false);
        Window->Commands().Refresh();
    }

};

TEST_F(RandomCommands, UndoAllAndRedoAllGiveTheEnds)
{
    const QByteArray given = qgetenv("PLIMSOR_RANDOM_SEED");
    const unsigned seed = given.isEmpty() ? std::random_device()() : given.toUInt();
    SCOPED_TRACE("PLIMSOR_RANDOM_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<int> weights;
    for (const TRandomCommand& command : RandomCommandTable)
        weights.push_back(command.Weight);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());

    TGR32_History& history = Project().History();
    // Every step of the run must stay in the log.
    history.SetDepth(100000);
    const QByteArray start = Tags();
    // A few hundred commands that ran; drawn ones that the menus do not offer at that moment are passed over.
    const int wanted = 300;
    int ran = 0;
    for (int draw = 0; ran < wanted && draw < 20 * wanted; ++draw) {
        if (random() % 5 == 0) {
            ChangeSelection(random);
            continue;
        }
        const QString id = QString::fromLatin1(RandomCommandTable[pick(random)].Id);
        QAction* action = Window->Commands().Action(id);
        ASSERT_NE(action, nullptr) << id.toStdString();
        // As a user could: only what the menus offer.
        if (action->isEnabled()) {
            action->trigger();
            ++ran;
        }
    }
    EXPECT_EQ(ran, wanted);
    const QByteArray end = Tags();
    const int endIndex = history.Index();
    while (history.UndoEnable())
        Window->DoUndo();
    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(Tags(), start);
    while (history.Index() < endIndex && history.RedoEnable())
        Window->DoRedo();
    EXPECT_EQ(history.Index(), endIndex);
    EXPECT_EQ(Tags(), end);
    // What had been undone last in the run comes back as well.
    while (history.RedoEnable())
        Window->DoRedo();
    EXPECT_EQ(history.Index(), history.Count());
}

} // namespace

// The saved text styles: the files read for the style popup, a style applied to a text layer as one undo step,
// the layer's look saved into the user's file, styles deleted from it; and the popup itself driven through its grid
// and context menu on the sample project's text layer.
#include "TextLayerFixture.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextCollection.h"
#include "TGR32_TextLayer.h"
#include "TTextStyleStore.h"
#include "TWTextStyle.h"
#include "TZelCommandTable.h"
#include "TZelMenuTables.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTableWidget>

#include <unistd.h>

namespace {

// As text, so that a failure shows which tag differs.
std::string LayerTags(const TGR32_CoreLayer& ALayer)
{
    TZelSon son;
    ALayer.SaveSonTags(son.Root());
    return son.SaveToData().toStdString();
}

QByteArray FileBytes(const QString& AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& AFile, const QByteArray& ABytes)
{
    QDir().mkpath(QFileInfo(AFile).absolutePath());
    QFile file(AFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ABytes) == ABytes.size();
}

int StylesIn(const QString& AFile)
{
    TGR32_TextCollection collection;
    return collection.LoadSon(AFile) ? collection.GetCount() : -1;
}

} // namespace

class TextStyle : public TextLayerFixture
{
protected:
    void SetUp() override
    {
        TextLayerFixture::SetUp();
        if (HasFatalFailure())
            return;
        BaseCount = StylesIn(DataFolder() + QStringLiteral("/Text/Text.son"));
        ASSERT_GT(BaseCount, 2) << "the installation ships text styles";
    }

    QString UserFile() const { return User.path() + QStringLiteral("/Text/Text.son"); }
    TGR32_History& History() const { return Project().History(); }
    // The layer's tags once drawn: drawing fits the text to the layer (its glyph scale), as the window does.
    std::string Drawn() const
    {
        Project().DoRenderBuffer();
        return LayerTags(*Layer);
    }

    // Gives the layer a look of its own (a solid red fill, a thick contour and a lit shadow), as one undo step.
    void MakeOwnLook()
    {
        TGR32_HistoryChange change(History());
        Layer->Text().SetFillMode(tfmSolid);
        Layer->Text().SetFillSolid(0xFFCC1020);
        Layer->Text().SetContureLength(9);
        Layer->Shadow().SetEnable(true);
        Layer->Shadow().SetAngle(20);
        change.Commit();
    }

    int BaseCount = 0;
};

TEST_F(TextStyle, FilesAreReadInstallationFirstAndDamagedOnesSkipped)
{
    EXPECT_EQ(TTextStyleStore::UserFile(), QDir::toNativeSeparators(UserFile()));
    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    ASSERT_TRUE(WriteBytes(User.path() + QStringLiteral("/Text/Broken/Text.son"), "TGR32_TextCollection\n  Text\n    Fo"));
    ASSERT_TRUE(WriteBytes(User.path() + QStringLiteral("/Text/Other/Text.son"), FileBytes(UserFile())));

    TGR32_TextCollection collection;
    QStringList failed;
    const auto entries = TTextStyleStore::Load(collection, &failed);
    ASSERT_EQ(int(entries.size()), BaseCount + 2);
    EXPECT_EQ(collection.GetCount(), BaseCount + 2);
    for (int i = 0; i < BaseCount; ++i)
        EXPECT_TRUE(entries[size_t(i)].Base) << i;
    // The user's own file, then its sub-folders in name order; the damaged one is named and left alone.
    EXPECT_FALSE(entries[size_t(BaseCount)].Base);
    EXPECT_EQ(QFileInfo(entries[size_t(BaseCount)].File), QFileInfo(UserFile()));
    EXPECT_TRUE(entries[size_t(BaseCount + 1)].File.contains(QStringLiteral("Other")));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.front().contains(QStringLiteral("Broken")));
}

// Saving never leaves anything on the layer (the shadow travels on a copy), on success as on every failure, and a
// damaged or read-only user file is not written over.
TEST_F(TextStyle, SaveAppendsTheLayersLookAndLeavesTheLayerAlone)
{
    MakeOwnLook();
    const std::string before = LayerTags(*Layer);
    const int steps = History().Count();

    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    EXPECT_EQ(StylesIn(UserFile()), 2);
    EXPECT_EQ(LayerTags(*Layer), before);
    EXPECT_EQ(Layer->Text().Shadow(), nullptr);
    EXPECT_EQ(History().Count(), steps);

    TGR32_TextCollection saved;
    ASSERT_TRUE(saved.LoadSon(UserFile()));
    ASSERT_NE(saved.Item(0)->Shadow(), nullptr);
    EXPECT_TRUE(saved.Item(0)->Shadow()->isEqualTo(&Layer->Shadow()));
    // A shadow that is off is stored as none (and the style is still found for the layer).
    Layer->Shadow().SetEnable(false);
    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    ASSERT_TRUE(saved.LoadSon(UserFile()));
    ASSERT_EQ(saved.GetCount(), 3);
    EXPECT_EQ(saved.Item(2)->Shadow(), nullptr);
    EXPECT_TRUE(Layer->Text().isSameStyle(saved.Item(2), TTextStyleStore::VisibleShadow(*Layer)));
    Layer->Shadow().SetEnable(true);
    const std::string lit = LayerTags(*Layer);
    EXPECT_TRUE(Layer->Text().isSameStyle(saved.Item(0), TTextStyleStore::VisibleShadow(*Layer)));

    struct Case {
        const char* Name;
        std::function<void()> Spoil;
    } cases[] = {
        {"damaged", [&] { WriteBytes(UserFile(), "TGR32_TextCollection\n  Text\n    FontHeight = 1e309\n  Te"); }},
        {"read-only",
         [&] { QFile(UserFile()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser); }},
    };
    for (const Case& c : cases) {
        // The superuser writes whatever the permissions say.
        if (QByteArray(c.Name) == "read-only" && ::geteuid() == 0)
            continue;
        c.Spoil();
        const QByteArray file = FileBytes(UserFile());
        EXPECT_FALSE(TTextStyleStore::SaveStyle(*Layer)) << c.Name;
        EXPECT_EQ(FileBytes(UserFile()), file) << c.Name;
        EXPECT_EQ(LayerTags(*Layer), lit) << c.Name;
        EXPECT_EQ(Layer->Text().Shadow(), nullptr) << c.Name;
    }
    QFile(UserFile()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(TextStyle, ApplyingIsOneUndoStepAndTheLayerShadowFollowsTheStyle)
{
    TGR32_TextCollection collection;
    const auto entries = TTextStyleStore::Load(collection);
    int withShadow = -1, without = -1;
    for (int i = 0; i < int(entries.size()); ++i) {
        const TGR32_SoftShadow* shadow = entries[size_t(i)].Style->Shadow();
        if (shadow && shadow->Enable() && withShadow < 0)
            withShadow = i;
        if (!shadow && without < 0)
            without = i;
    }
    ASSERT_GE(withShadow, 0) << "a shipped style with a shadow";
    ASSERT_GE(without, 0) << "a shipped style without a shadow";

    const std::string original = Drawn();
    const QString text = Layer->Text().Text();
    const float height = Layer->Text().FontHeight();
    for (const int index : {withShadow, without}) {
        const TGR32_Text& style = *entries[size_t(index)].Style;
        const int steps = History().Count();
        ASSERT_TRUE(TTextStyleStore::Apply(*Layer, style));
        EXPECT_EQ(History().Count(), steps + 1) << index;
        EXPECT_EQ(TTextStyleStore::FindSame(entries, Layer->Text(), TTextStyleStore::VisibleShadow(*Layer)), index);
        EXPECT_EQ(Layer->Shadow().Enable(), style.Shadow() != nullptr) << index;
        // The words and their size are the layer's own, and the text holds no shadow of its own.
        EXPECT_EQ(Layer->Text().Text(), text);
        EXPECT_EQ(Layer->Text().FontHeight(), height);
        EXPECT_EQ(Layer->Text().Shadow(), nullptr);
    }
    History().Undo();
    History().Undo();
    EXPECT_EQ(Drawn(), original);

    Layer->SetLock(true);
    const std::string locked = LayerTags(*Layer);
    EXPECT_FALSE(TTextStyleStore::Apply(*Layer, *entries[size_t(withShadow)].Style));
    EXPECT_EQ(LayerTags(*Layer), locked);
}

// A text whose file gave it a shadow of its own keeps it in step with the layer's: reading a project gives the
// layer the text's shadow, which must be the one the style gave.
TEST_F(TextStyle, ATextsOwnShadowFollowsTheLayers)
{
    TGR32_TextCollection collection;
    const auto entries = TTextStyleStore::Load(collection);
    int withShadow = -1;
    for (int i = 0; i < int(entries.size()) && withShadow < 0; ++i)
        if (entries[size_t(i)].Style->Shadow() && entries[size_t(i)].Style->Shadow()->Enable())
            withShadow = i;
    ASSERT_GE(withShadow, 0);
    Layer->Text().CreateShadow();
    ASSERT_TRUE(TTextStyleStore::Apply(*Layer, *entries[size_t(withShadow)].Style));
    ASSERT_NE(Layer->Text().Shadow(), nullptr);
    EXPECT_TRUE(Layer->Text().Shadow()->isEqualTo(&Layer->Shadow()));

}

// Deleting writes every remaining user style (from both user folders) into the user's file; the installation's
// file and styles stay, and a style of the installation cannot be deleted.
TEST_F(TextStyle, DeletingRewritesTheUserFileOnly)
{
    const QString base = DataFolder() + QStringLiteral("/Text/Text.son");
    const QByteArray baseBytes = FileBytes(base);
    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    MakeOwnLook();
    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    const QString other = User.path() + QStringLiteral("/Text/More/Text.son");
    ASSERT_TRUE(WriteBytes(other, FileBytes(UserFile())));

    TGR32_TextCollection collection;
    auto entries = TTextStyleStore::Load(collection);
    ASSERT_EQ(int(entries.size()), BaseCount + 4);
    EXPECT_FALSE(TTextStyleStore::DeleteStyle(entries, 0));
    EXPECT_EQ(StylesIn(UserFile()), 2);

    // The first style of the second user file goes; the other three are in the user's file.
    const TGR32_Text* second = entries[size_t(BaseCount + 1)].Style;
    const bool secondHasRed = second->FillSolid() == 0xFFCC1020;
    ASSERT_TRUE(TTextStyleStore::DeleteStyle(entries, BaseCount + 2));
    EXPECT_EQ(StylesIn(UserFile()), 3);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral(".bak")));
    EXPECT_EQ(FileBytes(base), baseBytes);

    entries = TTextStyleStore::Load(collection);
    ASSERT_EQ(int(entries.size()), BaseCount + 3);
    EXPECT_EQ(entries[size_t(BaseCount + 1)].Style->FillSolid() == 0xFFCC1020, secondHasRed);

    // A damaged user file is never written over.
    ASSERT_TRUE(WriteBytes(UserFile(), "damaged"));
    EXPECT_FALSE(TTextStyleStore::DeleteStyle(entries, BaseCount));
    EXPECT_EQ(FileBytes(UserFile()), QByteArray("damaged"));
}

TEST_F(TextStyle, PopupAppliesSelectsAndDeletesThroughItsGrid)
{
    ASSERT_TRUE(TTextStyleStore::SaveStyle(*Layer));
    TWTextStyle& popup = TWTextStyle::Of(Window.get());
    EXPECT_EQ(&TWTextStyle::Of(Window.get()), &popup);
    popup.SetTextLayer(Layer);
    popup.ExecuteRefresh();
    ASSERT_EQ(int(popup.Entries().size()), BaseCount + 1);
    EXPECT_EQ(popup.Grid()->columnCount(), 2);
    EXPECT_EQ(popup.Grid()->rowCount(), (BaseCount + 2) / 2);
    for (int i = 0; i < int(popup.Entries().size()); ++i)
        EXPECT_FALSE(popup.Preview(i).isNull()) << i;

    // The layer's own look is the saved style: showing selects it, without a history step.
    const int steps = History().Count();
    popup.ExecuteShowAt(QPoint(300, 400));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.SelectedIndex(), BaseCount);
    EXPECT_EQ(History().Count(), steps);

    // A click on a cell applies its style; a double click closes the popup.
    const std::string original = Drawn();
    QTableWidget* grid = popup.Grid();
    const QRect cell = grid->visualItemRect(grid->item(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(popup.SelectedIndex(), 1);
    EXPECT_EQ(History().Count(), steps + 1);
    EXPECT_TRUE(Layer->Text().isSameStyle(popup.Entries()[1].Style, TTextStyleStore::VisibleShadow(*Layer)));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(popup.isVisible());
    ASSERT_TRUE(Window->Commands().Run(QStringLiteral("MainMenuEditUndo")));
    EXPECT_EQ(Drawn(), original);

    // Deleting: only user styles; the question answered Cancel keeps the style, OK removes it.
    popup.SetTextLayer(Layer);
    popup.ExecuteShowAt(QPoint(300, 400));
    QStringList asked;
    int answer = TZelMessageBox::idCancel;
    TZelMessageBox::Answerer() = [&](const TZelMessageBox::TRequest& ARequest) {
        asked << ARequest.Text + QLatin1Char('|') + ARequest.Caption;
        return answer;
    };
    popup.SelectIndex(0);
    emit grid->customContextMenuRequested(QPoint(2, 2));
    EXPECT_FALSE(popup.DeleteAction()->isEnabled());
    popup.DeleteAction()->trigger();
    EXPECT_TRUE(asked.isEmpty());
    popup.SelectIndex(BaseCount);
    emit grid->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(popup.DeleteAction()->isEnabled());
    popup.DeleteAction()->trigger();
    EXPECT_EQ(int(popup.Entries().size()), BaseCount + 1);
    answer = TZelMessageBox::idOk;
    popup.DeleteAction()->trigger();
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Удалить стиль?|Внимание")));
    EXPECT_EQ(int(popup.Entries().size()), BaseCount);
    EXPECT_EQ(StylesIn(UserFile()), 0);
    popup.hide();
}

TEST_F(TextStyle, CommandOpensThePopupForAnUnlockedTextLayer)
{
    QAction* action = Window->Commands().Action(QStringLiteral("WProjectPopupTextStyle"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(ZelLayerPopupItems().contains(QStringLiteral("WProjectPopupTextStyle")));
    EXPECT_FALSE(ZelLayerPopupHidden(Layer).contains(QStringLiteral("WProjectPopupTextStyle")));

    Project().ActivePage()->SetActiveLayer(nullptr);
    Window->Commands().Refresh();
    EXPECT_FALSE(action->isEnabled());
    Project().SelectLayer(Layer, false);
    Window->Commands().Refresh();
    ASSERT_TRUE(action->isEnabled());
    ASSERT_TRUE(Window->Commands().Run(QStringLiteral("WProjectPopupTextStyle")));
    TWTextStyle* popup = TWTextStyle::Existing(Window.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->TextLayer(), Layer);
    popup->hide();
    EXPECT_EQ(popup->TextLayer(), nullptr);

    Layer->SetLock(true);
    Window->Commands().Refresh();
    EXPECT_FALSE(action->isEnabled());
}

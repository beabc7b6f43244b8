// The page commands and the page list: new, copied and deleted pages, page moves from the list's menu and by
// dragging thumbnails, the thumbnail boxes and captions, and the list shown, folded and hidden.
#include "TWPlimsorMain.h"

#include "PrefsFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TMainThemes.h"
#include "TWPagePreviewList.h"
#include "TZelCommandTable.h"
#include "TZelMessageBox.h"
#include "TZelPageCommands.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

QString Fixture(const char* AName)
{
    return QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/") + QString::fromLatin1(AName);
}

// The saved document without the font scales of stretched texts: those follow the scale the text was last drawn
// at (page previews draw pages at theirs), which no page command sets.
QStringList WithoutFontScales(const QStringList& ALines)
{
    QStringList out;
    bool inside = false;
    for (const QString& line : ALines) {
        const QString tag = line.trimmed();
        if (tag == QLatin1String("<FontScale>"))
            inside = true;
        else if (tag == QLatin1String("</FontScale>"))
            inside = false;
        else if (!inside)
            out << line;
    }
    return out;
}

// Two saved documents the same, or the first line where they differ.
::testing::AssertionResult SameTags(const QStringList& AActual, const QStringList& AExpected)
{
    const QStringList have = WithoutFontScales(AActual), want = WithoutFontScales(AExpected);
    for (qsizetype i = 0; i < std::max(have.size(), want.size()); ++i) {
        const QString actual = have.value(i), expected = want.value(i);
        if (actual != expected)
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << ": " << actual.toStdString() << " instead of " << expected.toStdString()
                   << ", after:\n"
                   << want.mid(std::max<qsizetype>(0, i - 12), std::min<qsizetype>(i, 12))
                          .join(QLatin1Char('\n'))
                          .toStdString();
    }
    return ::testing::AssertionSuccess();
}

// --- the list's arithmetic -------------------------------------------------------------------------------------------

TEST(PageListArithmetic, ThumbnailBoxFollowsThePageShape)
{
    struct TCase {
        int W, H, BoxW, BoxH;
    };
    const TCase cases[] = {
        {400, 300, 136, 102},   // landscape: full width
        {300, 400, 102, 136},   // portrait: the width shrinks with the ratio
        {500, 500, 136, 136},   // square
        {2480, 3508, 96, 136},  // A4 portrait at 300 dpi: 95.99 rounds up, the height follows the rounded width
        {3508, 2480, 136, 96},  // A4 landscape
        {1000, 100, 136, 14},   // a long strip
        {100, 1000, 14, 140},   // a tall strip: the height comes from the rounded width, so it may pass 136
    };
    for (const TCase& c : cases) {
        const QSize box = TZelPageCommands::ThumbnailBox(c.W, c.H);
        EXPECT_EQ(box.width(), c.BoxW) << c.W << "x" << c.H;
        EXPECT_EQ(box.height(), c.BoxH) << c.W << "x" << c.H;
    }
    // No size: no box (and no previews).
    EXPECT_TRUE(TZelPageCommands::ThumbnailBox(0, 300).isEmpty());
    EXPECT_TRUE(TZelPageCommands::ThumbnailBox(300, -1).isEmpty());
    EXPECT_EQ(TZelPageCommands::Caption(0), QStringLiteral("Страница 1"));
    EXPECT_EQ(TZelPageCommands::Caption(11), QStringLiteral("Страница 12"));
}

TEST(PageListArithmetic, ADropLandsAfterTheLastThumbnailWhoseMiddleIsAbove)
{
    const std::vector<int> middles{60, 190, 320, 450};
    struct TCase {
        int Y, Target;
    };
    const TCase cases[] = {
        {5, 0},    // above the first thumbnail: to the start
        {60, 0},   // on the first one's middle: not above it
        {61, 1},   // just below it
        {200, 2},  // in the lower half of the second
        {449, 3},  // in the upper half of the last
        {451, 4},  // below the last one's middle
        {5000, 4}, // far below: to the end
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TZelPageCommands::DropIndex(middles, c.Y), c.Target) << c.Y;
    EXPECT_EQ(TZelPageCommands::DropIndex({}, 100), 0);
}

// --- page commands on a plain project --------------------------------------------------------------------------------

class PageCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            Pages.push_back(new TGR32_CorePage(&Project.Pages()));
        Project.SetActivePage(Pages.front());
        Project.History().SetEnable(true);
    }

    // The active pages by their position when made: "ABCD".
    QString Order() const
    {
        QString out;
        for (int i = 0; i < Project.Pages().ActivePagesCount(); ++i) {
            const auto at = std::find(Pages.begin(), Pages.end(), Project.Pages().ActivePages(i));
            out += QChar(u'A' + int(at - Pages.begin()));
        }
        return out;
    }

    TGR32_CoreProject Project;
    std::vector<TGR32_CorePage*> Pages;
};

// "Переместить выше" is (i, i - 1), "Переместить ниже" (i, i + 2), a drop before thumbnail a is (i, a): the page
// lands before the page that held the target index. Each move is one step, undone exactly.
TEST_F(PageCommands, MovesPutThePageBeforeTheTarget)
{
    struct TCase {
        int From, To;
        const char* Expected;
    };
    const TCase cases[] = {
        {1, 0, "BACD"}, // one place up
        {1, 3, "ACBD"}, // one place down
        {2, 4, "ABDC"}, // one place down from the last but one: to the end
        {1, 4, "ACDB"}, // the second dragged below the fourth: to the end
        {2, 0, "CABD"}, // dropped above the first: to the start
        {0, 4, "BCDA"},
        {3, 0, "DABC"},
        {1, 1, "ABCD"}, // before itself or before the next one: no move
        {1, 2, "ABCD"},
        {3, 5, "ABCD"}, // the last one down: no move
        {4, 0, "ABCD"}, // out of range
        {0, -1, "ABCD"},
    };
    for (const TCase& c : cases) {
        const int steps = Project.History().Index();
        const bool moved = TZelPageCommands::MovePageToNewIndex(Project.Pages(), c.From, c.To);
        EXPECT_EQ(Order(), QString::fromLatin1(c.Expected)) << c.From << " -> " << c.To;
        EXPECT_EQ(moved, QString::fromLatin1(c.Expected) != QStringLiteral("ABCD")) << c.From << " -> " << c.To;
        EXPECT_EQ(Project.History().Index(), steps + (moved ? 1 : 0)) << c.From << " -> " << c.To;
        if (moved)
            Project.History().Undo();
        EXPECT_EQ(Order(), QStringLiteral("ABCD")) << "undo of " << c.From << " -> " << c.To;
    }
    // Up from the first and down from the last are refused; the commands follow.
    EXPECT_FALSE(TZelPageCommands::CanMoveUp(Project.Pages(), 0));
    EXPECT_TRUE(TZelPageCommands::CanMoveDown(Project.Pages(), 0));
    EXPECT_TRUE(TZelPageCommands::CanMoveUp(Project.Pages(), 3));
    EXPECT_FALSE(TZelPageCommands::CanMoveDown(Project.Pages(), 3));
    EXPECT_FALSE(TZelPageCommands::CanMoveDown(Project.Pages(), -1));
}

// A page deleted but kept for undo counts for nothing: the moves and the page taking over skip it.
TEST_F(PageCommands, DeletedPagesAreSkipped)
{
    Pages[1]->Delete();
    ASSERT_EQ(Order(), QStringLiteral("ACD"));
    ASSERT_TRUE(TZelPageCommands::MovePageToNewIndex(Project.Pages(), 0, 2)); // "ниже" of the first
    EXPECT_EQ(Order(), QStringLiteral("CAD"));
    EXPECT_EQ(TZelPageCommands::PageBefore(Project.Pages(), Pages[2]), Pages[3]) << "wraps round to the last";
    EXPECT_EQ(TZelPageCommands::PageBefore(Project.Pages(), Pages[0]), Pages[2]);
    EXPECT_EQ(TZelPageCommands::PageBefore(Project.Pages(), Pages[3]), Pages[0]);
}

// Deleting the first page makes the last one active, as one step; with one page left nothing is deleted.
TEST_F(PageCommands, DeletingThePageActivatesThePageBeforeIt)
{
    const int steps = Project.History().Index();
    ASSERT_TRUE(TZelPageCommands::DeleteActivePage(Project));
    EXPECT_TRUE(Pages[0]->Deleted());
    EXPECT_EQ(Project.ActivePage(), Pages[3]);
    EXPECT_EQ(Project.History().Index(), steps + 1);
    Project.History().Undo();
    EXPECT_FALSE(Pages[0]->Deleted());
    EXPECT_EQ(Project.ActivePage(), Pages[0]);
    Project.History().Redo();
    EXPECT_EQ(Project.ActivePage(), Pages[3]);

    ASSERT_TRUE(TZelPageCommands::DeleteActivePage(Project));
    EXPECT_EQ(Project.ActivePage(), Pages[2]);
    ASSERT_TRUE(TZelPageCommands::DeleteActivePage(Project));
    EXPECT_EQ(Project.ActivePage(), Pages[1]);
    EXPECT_FALSE(TZelPageCommands::CanDeletePage(Project));
    const int last = Project.History().Index();
    EXPECT_FALSE(TZelPageCommands::DeleteActivePage(Project));
    EXPECT_FALSE(Pages[1]->Deleted());
    EXPECT_EQ(Project.History().Index(), last);
}

// An active page deleted under the window (a step undone) hands over to the page before it, with no step.
TEST_F(PageCommands, ADeletedActivePageHandsOver)
{
    Project.SetActivePage(Pages[2]);
    {
        TGR32_HistoryPause pause(&Project.History());
        Pages[2]->Delete();
    }
    const int steps = Project.History().Index();
    EXPECT_TRUE(TZelPageCommands::EnsureLiveActivePage(Project));
    EXPECT_EQ(Project.ActivePage(), Pages[1]);
    EXPECT_EQ(Project.History().Index(), steps);
    EXPECT_FALSE(TZelPageCommands::EnsureLiveActivePage(Project));
}

// --- the window ------------------------------------------------------------------------------------------------------

class PageList : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        ASSERT_TRUE(Files.isValid());
        QStandardPaths::setTestModeEnabled(true);
        TMainThemes::WriteSetting(QStringLiteral("Language"), QStringLiteral("Language/Rus"));
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Questions.push_back(ARequest.Text + QStringLiteral(" / ") + ARequest.Caption);
            if (Answers.empty())
                return TZelMessageBox::idOk;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        Window = std::make_unique<TWPlimsorMain>();
        Window->resize(1100, 760);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    void TearDown() override
    {
        Window.reset();
        TZelMessageBox::Answerer() = nullptr;
        QStandardPaths::setTestModeEnabled(false);
        PrefsFixture::TearDown();
    }

    void Open(const char* AName) { ASSERT_TRUE(Window->DoOpenProject(Fixture(AName))); }
    TGR32_CoreProject& Project() const { return Window->Project(); }
    TGR32_PageCollection& Pages() const { return Project().Pages(); }
    TWPagePreviewList& List() const { return Window->PageList(); }
    QListWidget& Thumbnails() const { return *List().List(); }
    QAction* Action(const char* AId) const { return Window->Commands().Action(QString::fromLatin1(AId)); }
    bool ListShown() const { return Window->findChild<QDockWidget*>(QStringLiteral("WPagesDock"))->isVisible(); }

    // The project's document as it would be saved, line by line.
    QStringList Tags()
    {
        const QString file = Files.filePath(QStringLiteral("tags%1.son").arg(++FTagFiles));
        EXPECT_TRUE(Project().SaveSon(file));
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    }

    QStringList Captions() const
    {
        QStringList out;
        for (int i = 0; i < Thumbnails().count(); ++i)
            out << Thumbnails().item(i)->text();
        return out;
    }

    int LiveLayers(const TGR32_CorePage& APage) const
    {
        int n = 0;
        for (int i = 0; i < APage.Layers().Count(); ++i)
            n += APage.Layers().Items(i)->Deleted() ? 0 : 1;
        return n;
    }

    // A copied page holds layers of the same classes in the same order, and its photos keep their pictures: files
    // with the original's bytes (a copy that only had the layers' common properties showed empty grey places).
    void ExpectSameLayers(const TGR32_CorePage& ACopy, const TGR32_CorePage& AOriginal) const
    {
        std::vector<const TGR32_CoreLayer*> copy, original;
        for (int i = 0; i < ACopy.Layers().Count(); ++i)
            if (!ACopy.Layers().Items(i)->Deleted())
                copy.push_back(ACopy.Layers().Items(i));
        for (int i = 0; i < AOriginal.Layers().Count(); ++i)
            if (!AOriginal.Layers().Items(i)->Deleted())
                original.push_back(AOriginal.Layers().Items(i));
        ASSERT_EQ(copy.size(), original.size());
        int pictures = 0;
        for (size_t i = 0; i < copy.size(); ++i) {
            EXPECT_EQ(copy[i]->ClassName(), original[i]->ClassName());
            const auto* from = dynamic_cast<const TGR32_PictureLayer*>(original[i]);
            const auto* to = dynamic_cast<const TGR32_PictureLayer*>(copy[i]);
            if (!from || !to || from->Picture().Name().isEmpty())
                continue;
            ++pictures;
            QFile a(from->Picture().Name()), b(to->Picture().Name());
            ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << a.fileName().toStdString();
            ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << b.fileName().toStdString();
            EXPECT_EQ(a.readAll(), b.readAll()) << i;
            EXPECT_EQ(to->Mask().Name().isEmpty(), from->Mask().Name().isEmpty()) << i;
        }
        EXPECT_GT(pictures, 0);
    }

    QPoint ThumbnailMiddle(int ARow) const { return Thumbnails().visualItemRect(Thumbnails().item(ARow)).center(); }

    QTemporaryDir Files;
    std::unique_ptr<TWPlimsorMain> Window;
    QStringList Questions;
    std::deque<int> Answers;

private:
    int FTagFiles = 0;
};

// Blank, copy and background copy: what the new page holds, the new page last and active, the list shown, and each
// one step whose undo gives back the project's tags exactly.
TEST_F(PageList, NewPagesAreOneStepEach)
{
    Open("collage.zpj");
    EXPECT_FALSE(ListShown()) << "one page: no list";
    TGR32_CorePage* first = Project().ActivePage();
    ASSERT_GT(LiveLayers(*first), 3);
    // A background worth copying: a colour and a contour.
    {
        TGR32_HistoryPause pause(&Project().History());
        first->SetFillSolidColor(0xFF336699);
        first->SetContureEnable(true);
        first->SetContureColor(0xFFAA0000);
    }
    struct TCase {
        const char* Id;
        std::function<void(const TGR32_CorePage&)> Check;
    };
    const std::vector<TCase> cases{
        {"WNewPagePopupMenuBlank",
         [&](const TGR32_CorePage& APage) {
             EXPECT_EQ(LiveLayers(APage), 0);
             EXPECT_EQ(APage.FillSolidColor(), 0xFFFFFFFFu);
             EXPECT_FALSE(APage.ContureEnable());
         }},
        {"WNewPagePopupMenuCopy",
         [&](const TGR32_CorePage& APage) {
             EXPECT_EQ(LiveLayers(APage), LiveLayers(*first));
             EXPECT_EQ(APage.FillSolidColor(), 0xFF336699u);
             EXPECT_NE(APage.Caption(), first->Caption()) << "a copy keeps its own identity";
             ExpectSameLayers(APage, *first);
         }},
        {"WNewPagePopupMenuCopyBackground",
         [&](const TGR32_CorePage& APage) {
             EXPECT_EQ(LiveLayers(APage), 0);
             EXPECT_EQ(APage.FillSolidColor(), 0xFF336699u);
             EXPECT_TRUE(APage.ContureEnable());
             EXPECT_EQ(APage.ContureColor(), 0xFFAA0000u);
         }},
        {"WPreviewPanelPopupMenuAddPage", [&](const TGR32_CorePage& APage) { EXPECT_EQ(LiveLayers(APage), 0); }},
        {"WButtonPreviewPanelCopyPage",
         [&](const TGR32_CorePage& APage) { EXPECT_EQ(LiveLayers(APage), LiveLayers(*first)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        const QStringList before = Tags();
        const int steps = Project().History().Index();
        Action(c.Id)->trigger();
        ASSERT_EQ(Pages().ActivePagesCount(), 2);
        TGR32_CorePage* page = Project().ActivePage();
        ASSERT_NE(page, first);
        EXPECT_EQ(Pages().ActivePages(1), page) << "after the last page";
        EXPECT_EQ(page->GetSize(), first->GetSize());
        c.Check(*page);
        EXPECT_EQ(Project().History().Index(), steps + 1);
        EXPECT_TRUE(ListShown());
        EXPECT_TRUE(List().IsPanelShown());
        EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Страница 1"), QStringLiteral("Страница 2")}));
        EXPECT_EQ(Thumbnails().currentRow(), 1);
        const QStringList after = Tags();
        Window->DoUndo();
        EXPECT_TRUE(SameTags(Tags(), before));
        EXPECT_EQ(Project().ActivePage(), first);
        Window->DoRedo();
        EXPECT_TRUE(SameTags(Tags(), after));
        Window->DoUndo();
        Window->DoRefreshAllPagesPreview();
        EXPECT_FALSE(ListShown()) << "below two pages the list goes";
    }
}

// A background picture named with the program's old token is renamed on the new page, without a step and without
// marking the project changed.
TEST_F(PageList, TheOldProgramTokenIsReplacedQuietly)
{
    Open("collage.zpj");
    TGR32_CorePage* first = Project().ActivePage();
    {
        TGR32_HistoryPause pause(&Project().History());
        first->FillPictureFromFile().SetName(QStringLiteral("Backgrounds/plimsorA420bb174/sea.jpg"));
    }
    Action("WNewPagePopupMenuCopyBackground")->trigger();
    TGR32_CorePage* page = Project().ActivePage();
    ASSERT_NE(page, first);
    EXPECT_EQ(page->FillPictureFromFile().Name(), QStringLiteral("Backgrounds/Plimsor/sea.jpg"));
    const int steps = Project().History().Index();
    Window->DoUndo();
    EXPECT_EQ(Project().History().Index(), steps - 1) << "the renaming was no step of its own";
    EXPECT_EQ(first->FillPictureFromFile().Name(), QStringLiteral("Backgrounds/plimsorA420bb174/sea.jpg"));
}

// The question, its answers, the page that takes over, and the refusal at one page (the command and button off).
TEST_F(PageList, DeletingAPageAsksAndIsRefusedAtOnePage)
{
    Open("two-pages.zpj");
    ASSERT_EQ(Pages().ActivePagesCount(), 2);
    EXPECT_TRUE(ListShown());
    TGR32_CorePage* first = Pages().ActivePages(0);
    TGR32_CorePage* second = Pages().ActivePages(1);
    Window->DoRefreshPages();
    EXPECT_TRUE(Action("WButtonPreviewPanelDeletePage")->isEnabled());
    EXPECT_TRUE(List().DeleteButton()->isEnabled());

    Answers = {TZelMessageBox::idNo};
    const QStringList before = Tags();
    List().DeleteButton()->click();
    ASSERT_EQ(Questions, QStringList{QStringLiteral("Удалить страницу? / Внимание")});
    EXPECT_EQ(Pages().ActivePagesCount(), 2);

    Answers = {TZelMessageBox::idYes};
    ASSERT_EQ(Project().ActivePage(), first);
    const int steps = Project().History().Index();
    Action("WButtonPreviewPanelDeletePage")->trigger();
    EXPECT_TRUE(first->Deleted());
    EXPECT_EQ(Project().ActivePage(), second) << "the first page hands over to the last";
    EXPECT_EQ(Project().History().Index(), steps + 1);
    Window->DoRefreshAllPagesPreview();
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(Action("WButtonPreviewPanelDeletePage")->isEnabled());
    EXPECT_FALSE(List().DeleteButton()->isEnabled());
    Questions.clear();
    EXPECT_FALSE(Window->Commands().Run(QStringLiteral("WButtonPreviewPanelDeletePage")));
    Window->DoDeletePage();
    EXPECT_TRUE(Questions.isEmpty()) << "nothing asked with one page";
    EXPECT_FALSE(second->Deleted());

    Window->DoUndo();
    EXPECT_TRUE(SameTags(Tags(), before));
    EXPECT_EQ(Project().ActivePage(), first);
}

// The list's menu: its items in order, the moves enabled by the active page's place, and each move one step.
TEST_F(PageList, TheMenuMovesTheActivePage)
{
    Open("two-pages.zpj");
    Action("WNewPagePopupMenuBlank")->trigger();
    Action("WNewPagePopupMenuBlank")->trigger();
    ASSERT_EQ(Pages().ActivePagesCount(), 4);
    std::vector<TGR32_CorePage*> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(Pages().ActivePages(i));
    QStringList ids;
    for (QAction* action : List().PopupMenu()->actions())
        ids << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("WPreviewPanelPopupMenuAddPage"),
                                QStringLiteral("WButtonPreviewPanelCopyPage"), QStringLiteral("-"),
                                QStringLiteral("WButtonPreviewPanelDeletePage"), QStringLiteral("-"),
                                QStringLiteral("WPreviewPanelPopupMenuMoveUp"),
                                QStringLiteral("WPreviewPanelPopupMenuMoveDown")}));

    // The last page (active) can only go up; the first only down.
    Window->DoRefreshPages();
    EXPECT_TRUE(Action("WPreviewPanelPopupMenuMoveUp")->isVisible());
    EXPECT_TRUE(Action("WPreviewPanelPopupMenuMoveUp")->isEnabled());
    EXPECT_FALSE(Action("WPreviewPanelPopupMenuMoveDown")->isEnabled());
    QTest::mouseClick(Thumbnails().viewport(), Qt::LeftButton, {}, ThumbnailMiddle(1));
    ASSERT_EQ(Project().ActivePage(), pages[1]);
    Window->DoRefreshPages();
    EXPECT_EQ(Thumbnails().currentRow(), 1);
    EXPECT_TRUE(Action("WPreviewPanelPopupMenuMoveDown")->isEnabled());

    const QStringList before = Tags();
    const int steps = Project().History().Index();
    Action("WPreviewPanelPopupMenuMoveDown")->trigger();
    EXPECT_EQ(Pages().ActivePages(2), pages[1]) << "one place down";
    EXPECT_EQ(Pages().ActivePages(1), pages[2]);
    EXPECT_EQ(Project().History().Index(), steps + 1);
    EXPECT_EQ(Thumbnails().currentRow(), 2) << "the list follows the page";
    Action("WPreviewPanelPopupMenuMoveUp")->trigger();
    Action("WPreviewPanelPopupMenuMoveUp")->trigger();
    EXPECT_EQ(Pages().ActivePages(0), pages[1]);
    EXPECT_FALSE(Action("WPreviewPanelPopupMenuMoveUp")->isEnabled());
    EXPECT_EQ(Captions().first(), QStringLiteral("Страница 1"));
    Window->DoUndo();
    Window->DoUndo();
    Window->DoUndo();
    EXPECT_TRUE(SameTags(Tags(), before));
}

// Dragging a thumbnail with the mouse: the second of four below the fourth goes to the end, the third above the
// first to the start; a move of 3 pixels or less is a click, and a release outside the list moves nothing.
TEST_F(PageList, DraggingAThumbnailMovesItsPage)
{
    Open("two-pages.zpj");
    Action("WNewPagePopupMenuBlank")->trigger();
    Action("WNewPagePopupMenuBlank")->trigger();
    ASSERT_EQ(Thumbnails().count(), 4);
    std::vector<TGR32_CorePage*> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(Pages().ActivePages(i));
    const auto order = [&] {
        QString out;
        for (int i = 0; i < Pages().ActivePagesCount(); ++i)
            out += QChar(u'A' + int(std::find(pages.begin(), pages.end(), Pages().ActivePages(i)) - pages.begin()));
        return out;
    };
    QWidget* area = Thumbnails().viewport();
    const auto drag = [&](int ARow, QPoint ATo) {
        const QPoint from = ThumbnailMiddle(ARow);
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, from + QPoint(0, ATo.y() > from.y() ? 10 : -10));
        QTest::mouseMove(area, ATo);
        QTest::mouseRelease(area, Qt::LeftButton, {}, ATo);
    };
    // The list is tall enough to show all four.
    ASSERT_LT(Thumbnails().visualItemRect(Thumbnails().item(3)).bottom(), area->height());

    const QPoint belowLast = ThumbnailMiddle(3) + QPoint(0, 30);
    drag(1, belowLast);
    EXPECT_EQ(order(), QStringLiteral("ACDB"));
    EXPECT_EQ(Project().ActivePage(), pages[1]);
    EXPECT_FALSE(List().IsDragging());
    Window->DoUndo();
    EXPECT_EQ(order(), QStringLiteral("ABCD"));

    drag(2, QPoint(ThumbnailMiddle(0).x(), 2));
    EXPECT_EQ(order(), QStringLiteral("CABD"));
    Window->DoUndo();
    EXPECT_EQ(order(), QStringLiteral("ABCD"));

    // Three pixels: a click on the thumbnail, no drag.
    const QPoint at = ThumbnailMiddle(0);
    QTest::mousePress(area, Qt::LeftButton, {}, at);
    QTest::mouseMove(area, at + QPoint(3, 3));
    EXPECT_FALSE(List().IsDragging());
    QTest::mouseRelease(area, Qt::LeftButton, {}, at + QPoint(3, 3));
    EXPECT_EQ(order(), QStringLiteral("ABCD"));
    EXPECT_EQ(Project().ActivePage(), pages[0]);

    // Released outside the list: nothing moves.
    QTest::mousePress(area, Qt::LeftButton, {}, ThumbnailMiddle(0));
    QTest::mouseMove(area, ThumbnailMiddle(2));
    EXPECT_TRUE(List().IsDragging());
    QTest::mouseMove(area, QPoint(-40, ThumbnailMiddle(3).y()));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(-40, ThumbnailMiddle(3).y()));
    EXPECT_EQ(order(), QStringLiteral("ABCD"));
    EXPECT_FALSE(List().IsDragging());
}

// Del with the list focused deletes the page; with the editing area focused it deletes the layer.
TEST_F(PageList, DelIsThePagesInTheListAndTheLayersElsewhere)
{
    Open("two-pages.zpj");
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TGR32_CorePage* first = Project().ActivePage();
    TGR32_CoreLayer* layer = nullptr;
    for (int i = 0; i < first->Layers().Count() && !layer; ++i)
        if (!first->Layers().Items(i)->Deleted())
            layer = first->Layers().Items(i);
    ASSERT_NE(layer, nullptr);
    Project().BeginUpdate();
    Project().SelectLayer(layer, false);
    Project().EndUpdate(false);
    Window->Commands().Refresh();

    Thumbnails().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thumbnails().hasFocus(); }, 1000));
    Answers = {TZelMessageBox::idNo};
    QTest::keyClick(&Thumbnails(), Qt::Key_Delete);
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_FALSE(layer->Deleted()) << "the layer stays";
    EXPECT_FALSE(first->Deleted());

    Window->ProjectView().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->ProjectView().hasFocus(); }, 1000));
    QTest::keyClick(&Window->ProjectView(), Qt::Key_Delete);
    EXPECT_TRUE(layer->Deleted());
    EXPECT_EQ(Questions.size(), 1) << "no page question for a layer";
    EXPECT_FALSE(first->Deleted());
}

// The toggle strip folds the list to 12 pixels and opens it to 195, with its arrows and hints.
TEST_F(PageList, TheToggleFoldsAndOpensTheList)
{
    Open("two-pages.zpj");
    QLabel* toggle = List().ToggleLabel();
    EXPECT_EQ(toggle->objectName(), QStringLiteral("LabelOpenPreviewPanel"));
    EXPECT_EQ(List().width(), TWPagePreviewList::ShownWidth);
    EXPECT_EQ(toggle->text(), QStringLiteral("›\n›\n›\n›\n›\n"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Скрыть список страниц"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(List().width(), TWPagePreviewList::FoldedWidth);
    EXPECT_FALSE(Thumbnails().isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("‹\n‹\n‹\n‹\n‹\n"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Показать список страниц"));
    // A new page opens it again.
    Action("WNewPagePopupMenuBlank")->trigger();
    EXPECT_EQ(List().width(), TWPagePreviewList::ShownWidth);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(List().width(), TWPagePreviewList::ShownWidth);
    EXPECT_TRUE(Thumbnails().isVisible());
}

// The thumbnails take the box of the active page's shape, the project renders its previews at that size in the
// background, and a change of a page brings its thumbnail anew.
TEST_F(PageList, ThumbnailsAreRenderedAndFollowChanges)
{
    Open("two-pages.zpj");
    const QSize size = Project().ActivePage()->GetSize();
    const QSize box = TZelPageCommands::ThumbnailBox(size.width(), size.height());
    EXPECT_EQ(List().ThumbnailBox(), box);
    EXPECT_EQ(QSize(Project().PreviewWidth(), Project().PreviewHeight()), box);
    // Every page's preview gets rendered, one per pass, and handed to its thumbnail.
    const auto allTaken = [&] {
        for (int i = 0; i < Pages().ActivePagesCount(); ++i) {
            const TGR32_CorePage* page = Pages().ActivePages(i);
            if (page->PagePreviewNeeded || !page->PreviewBitmap().Name().isEmpty())
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allTaken, 5000));
    for (int i = 0; i < Pages().ActivePagesCount(); ++i)
        EXPECT_EQ(Pages().ActivePages(i)->PreviewBitmap().Image().size(), box) << i;

    const qint64 key = Thumbnails().item(0)->icon().cacheKey();
    const QImage old = Thumbnails().item(0)->icon().pixmap(box).toImage();
    Project().BeginUpdate();
    {
        TGR32_HistoryChange change(Project().History());
        Project().ActivePage()->SetFillSolidColor(0xFF00FF00);
        change.Commit();
    }
    Project().EndUpdate(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Thumbnails().item(0)->icon().cacheKey() != key; }, 5000));
    EXPECT_NE(Thumbnails().item(0)->icon().pixmap(box).toImage(), old) << "the new background shows";
}

} // namespace

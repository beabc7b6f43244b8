#include "TWPlimsorMain.h"

#include <QMenuBar>

#include <gtest/gtest.h>

TEST(TWPlimsorMain, OpensTitledPlimsorWithAMenuBar)
{
    TWPlimsorMain window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Plimsor"));
    EXPECT_NE(window.findChild<QMenuBar*>(), nullptr);
    EXPECT_TRUE(window.isVisible());
}

#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TGR32_ZelProjectView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// What `plimsor FILE` does: the project opens with its first page fitted and centred in the view; a file that is no
// project leaves an empty view and says why.
TEST(TWPlimsorMain, OpensAProjectWithItsFirstPageFittedAndRefusesAFileThatIsNone)
{
    TWPlimsorMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Opened right after a resize, as from the command line while the window settles: the rebuild that follows a
    // resize is still pending when the load starts.
    window.resize(1000, 700);
    QApplication::processEvents();
    TGR32_ZelProjectView& view = window.ProjectView();
    ASSERT_TRUE(view.Project().RebuildTimerActive());
    ASSERT_TRUE(window.OpenProject(QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/two-pages.zpj"), true));
    TGR32_CoreProject& project = view.Project();
    ASSERT_EQ(project.Pages().ActivePagesCount(), 2);
    EXPECT_EQ(project.ActivePage(), project.Pages().ActivePages(0));
    EXPECT_TRUE(view.ZoomFit());
    const QRect page = project.GetPageRect(-1);
    const QRect canvas(QPoint(), view.viewport()->size());
    EXPECT_TRUE(canvas.contains(page)) << "fitted";
    EXPECT_TRUE(page.width() >= canvas.width() - 1 || page.height() >= canvas.height() - 1) << "and filling";
    EXPECT_LE(std::abs(page.center().x() - canvas.center().x()), 1);
    EXPECT_LE(std::abs(page.center().y() - canvas.center().y()), 1);
    // The page shows: its centre is not the window's background.
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_NE(shot.pixel(page.center()), view.palette().color(QPalette::Window).rgb());
    EXPECT_GT(project.RenderedFrame(), 0);
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("two-pages.zpj")));

    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.zpj"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no archive at all");
    file.close();
    EXPECT_FALSE(window.OpenProject(junk, true));
    EXPECT_EQ(project.Pages().ActivePagesCount(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Plimsor"));
}

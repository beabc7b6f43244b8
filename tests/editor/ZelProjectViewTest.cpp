// The project view's zoom, scroll and wheel handling, and the cursor theme.

#include "ZelProjectViewFixture.h"
#include "TGR32_PageCollection.h"
#include "TZelCursorTheme.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

TEST_F(ZelProjectView, ZoomIsHeldInItsBoundsAndAHugeZoomStillPaints)
{
    struct TCase {
        double Asked;
        double Expected;
    };
    // The longer side of the page at zoom 1 may grow to MaxPageViewSide.
    const double largest = double(TGR32_ZelProjectView::MaxPageViewSide) / Page->GetSize().width();
    ASSERT_LT(largest, TGR32_ZelProjectView::MaxZoom);
    const TCase cases[] = {{1e9, largest},
                           {largest * 1.01, largest},
                           {0, TGR32_ZelProjectView::MinZoom},
                           {-3, TGR32_ZelProjectView::MinZoom},
                           {2.5, 2.5}};
    for (const TCase& c : cases) {
        View.SetZoom(c.Asked);
        EXPECT_DOUBLE_EQ(View.Zoom(), c.Expected) << c.Asked;
    }
    View.SetZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(View.Zoom(), 2.5) << "not a number changes nothing";
    View.SetZoom(largest, Centre(Photo));
    EXPECT_LE(View.Project().GetPageRect(-1).width(), TGR32_ZelProjectView::MaxPageViewSide);
    Settle(250);
    const QImage shot = Port()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Scrolled to the far corner and back to the start: the page stays where the bars say.
    View.horizontalScrollBar()->setValue(View.horizontalScrollBar()->maximum());
    View.verticalScrollBar()->setValue(View.verticalScrollBar()->maximum());
    Settle();
    const QRect pageRect = View.Project().GetPageRect(-1);
    EXPECT_LE(pageRect.right(), Port()->width());
    EXPECT_LE(pageRect.bottom(), Port()->height());
    View.SetZoomFit();
    EXPECT_EQ(View.horizontalScrollBar()->maximum(), 0);
}

// Ctrl+wheel zooms about the pointer: the page point under it stays there. The plain wheel scrolls. Neither goes
// on to the window behind the view.
TEST_F(ZelProjectView, WheelZoomsAboutThePointerWithCtrlAndScrollsWithout)
{
    struct TWheelCounter : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            Count += AEvent->type() == QEvent::Wheel;
            return false;
        }
    } parentWheels;
    QWidget parent;
    View.setParent(&parent);
    parent.resize(800, 600);
    parent.show();
    parent.installEventFilter(&parentWheels);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    View.SetZoomFit();
    Settle();

    const auto wheel = [&](QPoint APos, int ADelta, Qt::KeyboardModifiers AModifiers) {
        QWheelEvent event(APos, Port()->mapToGlobal(APos), QPoint(), QPoint(0, ADelta), Qt::NoButton, AModifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Port(), &event);
        Settle();
    };
    const QPoint anchor = Centre(Second);
    const double before = View.Zoom();
    wheel(anchor, 120, Qt::ControlModifier);
    wheel(anchor, 120, Qt::ControlModifier);
    EXPECT_GT(View.Zoom(), before);
    EXPECT_LE(std::abs(Centre(Second).x() - anchor.x()), 1);
    EXPECT_LE(std::abs(Centre(Second).y() - anchor.y()), 1);
    const int scroll = View.verticalScrollBar()->value();
    ASSERT_GT(View.verticalScrollBar()->maximum(), 0);
    wheel(anchor, -120, Qt::NoModifier);
    EXPECT_GT(View.verticalScrollBar()->value(), scroll);
    wheel(anchor, -120, Qt::ControlModifier);
    EXPECT_LT(View.Zoom(), before * 2);
    EXPECT_EQ(parentWheels.Count, 0);
    View.setParent(nullptr);
}

TEST(ZelCursorTheme, ShapesComeFromTheShippedThemeWithTheirHotSpotsAndFallBackWhenMissing)
{
    TZelCursorTheme theme;
    EXPECT_EQ(theme.Load(QStringLiteral(PLIMSOR_BIN_DIR "/Data/Cursor/Standart")), 7);
    for (TZelCursor shape : {TZelCursor::Move, TZelCursor::Rotate, TZelCursor::CornerNWSE, TZelCursor::CornerNESW,
                             TZelCursor::SideNS, TZelCursor::SideEW, TZelCursor::GroupMove}) {
        EXPECT_TRUE(theme.IsThemed(shape)) << TZelCursorTheme::FileName(shape).toStdString();
        const QCursor cursor = theme.Cursor(shape);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16));
    }
    EXPECT_EQ(theme.Cursor(TZelCursor::Default).shape(), Qt::ArrowCursor);
    EXPECT_EQ(theme.Cursor(TZelCursor::HandPoint).shape(), Qt::PointingHandCursor);

    // A damaged theme: a missing file, a picture that is no PNG, a hot spot outside the picture.
    QTemporaryDir dir;
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setText(QStringLiteral("HotSpot"), QStringLiteral("500,-3"));
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("TransformMove.png"))));
    QFile junk(dir.filePath(QStringLiteral("TransformRotate.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    TZelCursorTheme damaged;
    EXPECT_EQ(damaged.Load(dir.path()), 1);
    EXPECT_EQ(damaged.Cursor(TZelCursor::Move).hotSpot(), QPoint(19, 0));
    EXPECT_EQ(damaged.Cursor(TZelCursor::Rotate).shape(), Qt::CrossCursor);
    EXPECT_EQ(damaged.Cursor(TZelCursor::SideNS).shape(), Qt::SizeVerCursor);
}

} // namespace

namespace {

// A project loads on a worker thread: the call returns at once, the window keeps running (input to the view is
// ignored meanwhile), and the end is told with the project in place. A view closed in the middle waits for its load.
TEST(ZelProjectViewOpen, LoadsWhileTheWindowRunsAndAViewClosedMidwayWaitsForIt)
{
    const QString file = QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/two-pages.zpj");
    TGR32_ZelProjectView view;
    view.resize(640, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy opened(&view, &TGR32_ZelProjectView::ProjectOpened);
    view.OpenProjectAsync(file);
    EXPECT_TRUE(view.IsLoading());
    view.OpenProjectAsync(file); // a second one while the first runs is ignored
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(320, 240));
    view.SetZoom(3);
    ASSERT_TRUE(opened.wait(10000));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(opened.first().at(0).toBool());
    EXPECT_FALSE(view.IsLoading());
    EXPECT_EQ(view.Project().Pages().ActivePagesCount(), 2);
    EXPECT_TRUE(view.ZoomFit());
    EXPECT_FALSE(view.Project().GetPageRect(-1).isEmpty());

    auto closed = std::make_unique<TGR32_ZelProjectView>();
    closed->show();
    closed->OpenProjectAsync(file);
    closed.reset();
}

} // namespace

// Gestures on the project view driven by real Qt mouse and key events: selection, moves at several zooms, resizing
// with proportions kept, undo, and gestures whose release never comes.

#include "ZelProjectViewFixture.h"
#include "TGR32_TransformLayer.h"
#include "TGR32_ZelSurface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>

namespace {

TEST_F(ZelProjectView, ClickSelectsTheLayerUnderThePointerAndEmptyPageClearsIt)
{
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Centre(Photo));
    Settle();
    EXPECT_EQ(Page->ActiveLayer(), Photo);
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Centre(Second));
    Settle();
    EXPECT_EQ(Page->ActiveLayer(), Second);
    // Shift adds to the selection: both are selected, neither is the single active layer.
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::ShiftModifier, Centre(Photo));
    Settle();
    EXPECT_TRUE(View.Project().IsSelectLayer(Photo));
    EXPECT_TRUE(View.Project().IsSelectLayer(Second));
    // The empty corner of the page (bottom right) clears it.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, ToView({float(Page->Width() - 10), float(Page->Height() - 10)}));
    Settle();
    EXPECT_EQ(Page->ActiveLayer(), nullptr);
    EXPECT_FALSE(View.Project().IsSelectLayer(Photo));
}

// A drag moves the layer by the pointer's distance in page pixels, whatever the zoom: 1 view pixel is 1/zoom page
// pixels. At 200 % the page is larger than the window and scrolled; the layer is brought under the window first.
TEST_F(ZelProjectView, DragMovesByThePageDistanceAtEveryZoom)
{
    struct TCase {
        double Zoom; // 0: fit to the window
        QPoint Delta;
    };
    const TCase cases[] = {{0, {40, 30}}, {0.5, {-30, 20}}, {2.0, {60, -40}}, {1.0, {25, 25}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Zoom);
        if (c.Zoom == 0)
            View.SetZoomFit();
        else
            View.SetZoom(c.Zoom, Centre(Photo));
        Settle();
        if (c.Zoom != 0) {
            EXPECT_DOUBLE_EQ(View.Zoom(), c.Zoom);
        }
        const TFloatRect before = Photo->Location();
        const QPoint from = Centre(Photo);
        ASSERT_TRUE(Port()->rect().contains(from));
        ASSERT_TRUE(Port()->rect().contains(from + c.Delta));
        const double perPixel = PagePerViewPixel();
        Drag(from, from + c.Delta);
        const TFloatRect after = Photo->Location();
        EXPECT_NEAR(after.Left - before.Left, c.Delta.x() * perPixel, 1.0);
        EXPECT_NEAR(after.Top - before.Top, c.Delta.y() * perPixel, 1.0);
        EXPECT_NEAR(after.Right - after.Left, before.Right - before.Left, 0.01) << "a move keeps the size";
        EXPECT_NEAR(after.Bottom - after.Top, before.Bottom - before.Top, 0.01);
    }
}

TEST_F(ZelProjectView, CtrlDragOfACornerKeepsTheProportionsAndAPlainOneDoesNot)
{
    for (bool ctrl : {true, false}) {
        SCOPED_TRACE(ctrl);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, Centre(Photo));
        Settle();
        ASSERT_EQ(Page->ActiveLayer(), Photo);
        const TFloatRect before = Photo->Location();
        const QPoint corner = ToView({before.Right, before.Bottom});
        if (ctrl)
            QTest::keyPress(&View, Qt::Key_Control, Qt::ControlModifier);
        Drag(corner, corner + QPoint(50, 8), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        if (ctrl)
            QTest::keyRelease(&View, Qt::Key_Control);
        const TFloatRect after = Photo->Location();
        const double ratioBefore = (before.Right - before.Left) / (before.Bottom - before.Top);
        const double ratioAfter = (after.Right - after.Left) / (after.Bottom - after.Top);
        EXPECT_GT(after.Right - after.Left, before.Right - before.Left + 5) << "the corner was taken";
        if (ctrl)
            EXPECT_NEAR(ratioAfter, ratioBefore, 0.02);
        else
            EXPECT_GT(std::abs(ratioAfter - ratioBefore), 0.05);
        View.Project().History().Undo();
        Settle();
    }
}

// Ctrl held long repeats as release-press pairs; the drag mode must stay the secondary one throughout.
TEST_F(ZelProjectView, AutoRepeatOfCtrlKeepsTheProportionalMode)
{
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Centre(Photo));
    Settle();
    const TFloatRect before = Photo->Location();
    QTest::keyPress(&View, Qt::Key_Control, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(&View, &release);
        EXPECT_EQ(View.Surface().TransformLayer().DragMode(), View.Surface().TransformLayer().SecondaryDragMode());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(&View, &press);
    }
    const QPoint corner = ToView({before.Right, before.Bottom});
    Drag(corner, corner + QPoint(50, 8), Qt::ControlModifier);
    QTest::keyRelease(&View, Qt::Key_Control);
    const TFloatRect after = Photo->Location();
    EXPECT_NEAR((after.Right - after.Left) / (after.Bottom - after.Top),
                (before.Right - before.Left) / (before.Bottom - before.Top), 0.02);
}

TEST_F(ZelProjectView, UndoOfADragRestoresTheExactTagsAndRedoTheMovedOnes)
{
    const std::string original = Tags(Photo);
    const QPoint from = Centre(Photo);
    Drag(from, from + QPoint(33, 17));
    const std::string moved = Tags(Photo);
    ASSERT_NE(moved, original);
    View.Project().History().Undo();
    Settle();
    EXPECT_EQ(Tags(Photo), original);
    View.Project().History().Redo();
    Settle();
    EXPECT_EQ(Tags(Photo), moved);
}

// The release never comes (another window took the pointer): the gesture ends where it was, as a release there
// would, and leaves one undo step.
TEST_F(ZelProjectView, ALostReleaseEndsTheGestureAsAReleaseWhereThePointerWas)
{
    const std::string original = Tags(Photo);
    struct TCase {
        const char* Name;
        std::function<void(TGR32_ZelProjectView&)> Lose;
    };
    const TCase cases[] = {
        {"focus taken by a popup",
         [](TGR32_ZelProjectView& AView) {
             QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
             QApplication::sendEvent(&AView, &out);
         }},
        {"a move without buttons",
         [](TGR32_ZelProjectView& AView) {
             QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), AView.viewport()->mapToGlobal(QPointF(5, 5)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(AView.viewport(), &move);
         }},
        {"the view hidden",
         [](TGR32_ZelProjectView& AView) {
             AView.hide();
             AView.show();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFloatRect before = Photo->Location();
        const QPoint from = Centre(Photo);
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(Port(), from + QPoint(10 * i, 5 * i));
        ASSERT_TRUE(View.Surface().IsWork());
        c.Lose(View);
        EXPECT_FALSE(View.Surface().IsWork());
        // Forget Qt's own idea of the pressed button.
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, from + QPoint(40, 20));
        Settle();
        const double perPixel = PagePerViewPixel();
        EXPECT_NEAR(Photo->Location().Left - before.Left, 40 * perPixel, 1.0);
        EXPECT_NEAR(Photo->Location().Top - before.Top, 20 * perPixel, 1.0);
    }
    // Three gestures, three steps: undoing them all gives the first tags back.
    for (int i = 0; i < 3; ++i)
        View.Project().History().Undo();
    Settle();
    EXPECT_EQ(Tags(Photo), original);
}

} // namespace

namespace {

// What the user sees while dragging: the photo is drawn where the pointer has taken it, and the place it left shows
// the page again, before the release.
TEST_F(ZelProjectView, TheDraggedLayerIsDrawnWhereThePointerTookItBeforeTheRelease)
{
    const TFloatRect r = Photo->Location();
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    // Off the photo's centre, where the handle that slides the photo inside its frame may sit.
    const QPoint from = ToView({r.Left + w / 4, r.Top + h / 3});
    const QPoint by(int(std::lround(w / 2 / PagePerViewPixel())), 0);
    const QPoint left = ToView({r.Left + w / 8, r.Top + h / 2});
    const QPoint beyond = ToView({r.Right + w / 8, r.Top + h / 2});
    const QRgb page = Port()->grab().toImage().pixel(beyond);
    ASSERT_EQ(page, qRgb(255, 255, 255)) << "the page is white beside the photo";
    ASSERT_NE(Port()->grab().toImage().pixel(left), page);

    QTest::mousePress(Port(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(Port(), from + by * i / 4);
    ASSERT_TRUE(View.Surface().IsWork());
    const QImage during = Port()->grab().toImage();
    EXPECT_EQ(during.pixel(left), page) << "the place the photo left";
    EXPECT_NE(during.pixel(beyond), page) << "the photo's new place";
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, from + by);
}

} // namespace

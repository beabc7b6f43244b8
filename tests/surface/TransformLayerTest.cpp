/*
 * Tests the transform frame that the surface shows over a selected layer. Each test drives it with
 * pointer and key events through the surface fixture, then reads the layer, the frame and the
 * history. A gesture (move, resize, rotate or photo slide) follows the pointer live and is
 * recorded as one history step when it ends, or as none when nothing changed; a cancel keeps the
 * values reached so far. Other tests call the resize rule and the cursor lookup directly. The
 * environment tests save and load the frame's settings as tags, checking their order, their
 * defaults and the refusal of bad values.
 */
#include "SurfaceFixture.h"
#include "TGR32_PictureLayer.h"
#include "TZelSon.h"

#include <QFileInfo>

#include <limits>

namespace {

// The test layer: 200 x 100 with its centre at (400, 250); its rotate handle sits 50 pixels above the top side.
const TFloatRect KBox{300, 200, 500, 300};

// Where the pointer is when the rotate handle (straight above the centre) is turned by ADegrees counter-clockwise.
QPointF Turned(double ADegrees)
{
    // The point lies 100 pixels from the centre: 50 for half the height plus the 50-pixel handle
    // offset. At 0 degrees it is (400, 150); at 90 it is (300, 250).
    const double a = ADegrees * M_PI / 180;
    // Screen y grows downwards, so subtracting the sine moves the point left as the turn grows,
    // which is counter-clockwise on screen.
    return {400 - 100 * std::sin(a), 250 - 100 * std::cos(a)};
}

} // namespace

// With the default step of 90 and noise of 2.5, an end angle within 2.5 of a multiple of 90 snaps
// to it. 88.5 is 1.5 away and becomes 90; 87.4 is 2.6 away and stays as it is.
TEST(TransformLayer, RotationSnapsToTheStepWithinTheNoise)
{
    struct {
        double Turn;
        float Expected;
    } const cases[] = {
        {88.5, 90},    // within 2.5 of 90
        {87.4, 87.4f}, // outside the noise: kept
        {358, 360},    // the step rule reaches 360 (no 45-degree rule without snapping)
        {45, 45},      // no step there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Turn);
        TSurfaceDocument s;
        TTestLayer* layer = s.AddLayer(KBox);
        s.Select(layer);
        // Counted after AddLayer and Select, so only the rotation's own step is compared.
        const int steps = s.History().Count();
        const QPointF to = Turned(c.Turn);
        // (400, 150) is the rotate handle of KBox, and pressing it must start work on the surface.
        s.Press(400, 150);
        EXPECT_TRUE(s.Surface.IsWork());
        // A middle point keeps the drag from jumping straight to the end angle.
        s.Move(Turned(c.Turn / 2).x(), Turned(c.Turn / 2).y());
        s.Move(to.x(), to.y());
        s.Release(to.x(), to.y());
        EXPECT_NEAR(layer->Angle(), c.Expected, 0.01);
        // Rotation turns about the centre, so the location stays KBox, and the single step undoes
        // back to 0.
        EXPECT_EQ(s.History().Count(), steps + 1);
        EXPECT_TRUE(RectNear(layer->Location(), KBox));
        s.History().Undo();
        EXPECT_EQ(layer->Angle(), 0.0f);
    }
}

TEST(TransformLayer, OneGestureIsOneUndoStepWithTheFinalValuesOnly)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer(KBox);
    s.Select(layer);
    const int steps = s.History().Count();
    // The centre of the layer hits the move handle.
    s.Press(400, 250);
    for (int i = 1; i <= 10; ++i) {
        s.Move(400 + 3 * i, 250 + 2 * i);
        // The layer follows live, without steps.
        EXPECT_EQ(s.History().Count(), steps);
    }
    // Ten moves end at (430, 270), an offset of (30, 20) from the press, so KBox shifts to (330,
    // 220, 530, 320).
    s.Release(430, 270);
    EXPECT_TRUE(RectNear(layer->Location(), {330, 220, 530, 320}));
    ASSERT_EQ(s.History().Count(), steps + 1);
    s.History().Undo();
    EXPECT_TRUE(RectNear(layer->Location(), KBox));
    s.History().Redo();
    EXPECT_TRUE(RectNear(layer->Location(), {330, 220, 530, 320}));
    // The frame follows the layer through undo.
    s.History().Undo();
    EXPECT_TRUE(RectNear(s.Frame().Location(), KBox));
}

// Each press must start a gesture, but without motion neither a release nor a cancel may change
// the history, the location or the angle.
TEST(TransformLayer, PressAndReleaseWithoutMotionRecordNothing)
{
    // Inside (move), a corner (resize), the rotate handle, a side; also a release outside the window (cancel).
    // Turned by 90 degrees: the 200 x 100 box stands upright, its rotate handle to the left of the centre.
    const QPointF presses[] = {{400, 250}, {450, 350}, {300, 250}, {400, 150}};
    for (bool cancel : {false, true})
        for (const QPointF& p : presses) {
            SCOPED_TRACE(QStringLiteral("%1,%2 cancel %3").arg(p.x()).arg(p.y()).arg(cancel).toStdString());
            TSurfaceDocument s;
            // Turned by 90 degrees, KBox covers x from 350 to 450 and y from 150 to 350, so (450,
            // 350) is a corner, (400, 150) is the top side and (300, 250) is the rotate handle.
            TTestLayer* layer = s.AddLayer(KBox, 90);
            s.Select(layer);
            const quint64 changes = s.History().ChangeCount();
            EXPECT_TRUE(s.Press(p.x(), p.y()));
            EXPECT_TRUE(s.Surface.Gesture());
            if (cancel)
                s.Surface.CancelGesture();
            else
                s.Release(p.x(), p.y());
            EXPECT_FALSE(s.Surface.IsWork());
            EXPECT_EQ(s.History().ChangeCount(), changes);
            EXPECT_TRUE(RectNear(layer->Location(), KBox));
            EXPECT_EQ(layer->Angle(), 90.0f);
        }
}

TEST(TransformLayer, CancelledDragKeepsItsValuesAsOneStep)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer(KBox);
    s.Select(layer);
    const int steps = s.History().Count();
    // Two moves drag the corner by (40, 20). The cancel keeps (300, 200, 540, 320), records it as
    // one step, and ends the project's tool drag as well.
    s.Press(500, 300); // bottom-right corner
    s.Move(520, 310);
    s.Move(540, 320);
    s.Surface.CancelGesture();
    EXPECT_FALSE(s.Surface.IsWork());
    EXPECT_FALSE(s.Doc.Project.ToolDragging());
    EXPECT_TRUE(RectNear(layer->Location(), {300, 200, 540, 320}));
    EXPECT_EQ(s.History().Count(), steps + 1);
    // A late release of the lost drag does nothing more.
    EXPECT_FALSE(s.Release(600, 400));
    EXPECT_EQ(s.History().Count(), steps + 1);
    s.History().Undo();
    EXPECT_TRUE(RectNear(layer->Location(), KBox));
}

// The cursor ring shifts by one place for every full 45 degrees of angle. At 44 the cursors are
// still the upright ones; 45 moves each handle's cursor one place on, and 315 moves it one place
// back. The move and rotate handles keep their own cursors at any angle.
TEST(TransformLayer, CursorRingFollowsTheAngleIn45DegreeSteps)
{
    struct {
        float Angle;
        TZelCursor Top, TopLeft, Left;
    } const cases[] = {
        {0, TZelCursor::SideNS, TZelCursor::CornerNWSE, TZelCursor::SideEW},
        {44, TZelCursor::SideNS, TZelCursor::CornerNWSE, TZelCursor::SideEW},
        {45, TZelCursor::CornerNWSE, TZelCursor::SideEW, TZelCursor::CornerNESW},
        {90, TZelCursor::SideEW, TZelCursor::CornerNESW, TZelCursor::SideNS},
        {315, TZelCursor::CornerNESW, TZelCursor::SideNS, TZelCursor::CornerNWSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Angle);
        TSurfaceDocument s;
        TTestLayer* layer = s.AddLayer(KBox, c.Angle);
        s.Select(layer);
        TGR32_TransformLayer& f = s.Frame();
        // Handle points can be used as window positions because the canvas shows the page 1:1.
        const auto at = [&](const TGR32_BitmapHandle& h) { return QPointF(h.Point().X, h.Point().Y); };
        EXPECT_EQ(f.CursorAt(at(f.TSideHandle())), c.Top);
        EXPECT_EQ(f.CursorAt(at(f.TLCornerHandle())), c.TopLeft);
        EXPECT_EQ(f.CursorAt(at(f.LSideHandle())), c.Left);
        EXPECT_EQ(f.CursorAt(at(f.MoveHandle())), TZelCursor::Move);
        EXPECT_EQ(f.CursorAt(at(f.RotateHandle())), TZelCursor::Rotate);
        // Hovering tells the surface what to show.
        s.Move(at(f.TSideHandle()).x(), at(f.TSideHandle()).y());
        EXPECT_EQ(s.Surface.Cursor(), c.Top);
    }
}

TEST(TransformLayer, CtrlKeepsProportionsWhileHeld)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer(KBox);
    s.Select(layer);
    s.Press(500, 300);
    // A Ctrl press during a corner resize switches the drag mode to the proportional one. The last
    // field marks auto-repeat, which the loop sends twenty times.
    s.Surface.KeyDown({Qt::Key_Control, Qt::ControlModifier, false});
    // Auto-repeat of the held key changes nothing.
    for (int i = 0; i < 20; ++i)
        s.Surface.KeyDown({Qt::Key_Control, Qt::ControlModifier, true});
    EXPECT_EQ(s.Frame().DragMode(), tldmFreeProportion);
    // The bottom-right corner is pulled while the top-left stays fixed, and the 200 x 100 ratio of
    // 2 is kept.
    s.Move(600, 310);
    s.Move(700, 320);
    {
        const TFloatRect& r = s.Frame().Location();
        EXPECT_NEAR(r.Width() / r.Height(), 2.0, 0.01) << r.Width() << " x " << r.Height();
        EXPECT_NEAR(r.Left, 300, 0.01);
        EXPECT_NEAR(r.Top, 200, 0.01);
    }
    // Ctrl let go mid-gesture: free resizing at the next move.
    s.Surface.KeyUp({Qt::Key_Control, {}, false});
    EXPECT_EQ(s.Frame().DragMode(), tldmFree);
    const TFloatRect before = s.Frame().Location();
    // From (700, 320) to (700, 420) is a pure dy of 100, so in free mode only the bottom moves and
    // the right side stays.
    s.Move(700, 420);
    EXPECT_NEAR(s.Frame().Location().Right, before.Right, 0.01);
    EXPECT_NEAR(s.Frame().Location().Bottom, before.Bottom + 100, 0.01);
    s.Release(700, 420);
    // On release the layer takes the frame's rectangle.
    EXPECT_TRUE(RectNear(layer->Location(), s.Frame().Location()));
}

// Each case gives the drag mode, the handle pressed, the rectangle after one step of (10, 20), and
// the handle held in place. For example, centre-proportion on the bottom applies dy 20 on both
// sides, so the height grows from 100 to 140. The width follows at 2 : 1 to 280, giving (260, 180,
// 540, 320). Free modes anchor the opposite handle; centre modes anchor none.
TEST(TransformLayer, ResizeRuleTable)
{
    // dx = 10, dy = 20 in the layer's axes on a 200 x 100 rectangle (proportion 2 : 1).
    struct {
        TGR32_TransformLayerDragMode Mode;
        TGR32_TransformLayerDragState State;
        TFloatRect Expected;
        TGR32_TransformLayerDragState Anchor;
    } const cases[] = {
        {tldmFree, tldsSizeL, {310, 200, 500, 300}, tldsSizeR},
        {tldmFree, tldsSizeBR, {300, 200, 510, 320}, tldsSizeTL},
        {tldmFreeProportion, tldsSizeT, {320, 220, 480, 300}, tldsSizeB},
        {tldmFreeProportion, tldsSizeBR, {300, 200, 510, 305}, tldsSizeTL}, // wide: driven by dx
        {tldmCenter, tldsSizeR, {290, 200, 510, 300}, tldsNone},
        {tldmCenter, tldsSizeTL, {310, 220, 490, 280}, tldsNone},
        {tldmCenterProportion, tldsSizeL, {310, 205, 490, 295}, tldsNone},
        {tldmCenterProportion, tldsSizeB, {260, 180, 540, 320}, tldsNone},
        {tldmMixed, tldsSizeB, {300, 180, 500, 320}, tldsNone},  // a side as the centre mode
        {tldmMixed, tldsSizeBR, {290, 195, 510, 305}, tldsNone}, // a corner as the centre-proportion mode
        {tldmNone, tldsSizeBR, {300, 200, 500, 300}, tldsNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.Mode << " state " << c.State);
        TSurfaceDocument s;
        TTestLayer* layer = s.AddLayer(KBox);
        s.Select(layer);
        TGR32_TransformLayer& f = s.Frame();
        f.SetDragMode(c.Mode);
        // Starts a resize on the handle of the state, then applies one step of the rule directly.
        const TGR32_BitmapHandle* handles[] = {&f.LSideHandle(),    &f.TSideHandle(),    &f.RSideHandle(),
                                               &f.BSideHandle(),    &f.TLCornerHandle(), &f.TRCornerHandle(),
                                               &f.BLCornerHandle(), &f.BRCornerHandle()};
        // Indexed by the offset from tldsSizeL, so the handle list must follow the order of the
        // states: L, T, R, B, TL, TR, BL, BR.
        const TFloatPoint p = handles[c.State - tldsSizeL]->Point();
        s.Press(p.X, p.Y);
        ASSERT_EQ(f.DragState(), c.State);
        TFloatRect r = KBox;
        // The step is applied to a copy of KBox, not to the layer, and returns the matching core
        // layer drag state.
        const TGR32_CoreLayerDragState core = f.ResizeByDragMode({10, 20}, r);
        EXPECT_TRUE(RectNear(r, c.Expected));
        // The core state is found by the same offset from cldsSizeL, or is cldsNone when the mode
        // is tldmNone.
        EXPECT_EQ(core, c.Mode == tldmNone ? cldsNone : TGR32_CoreLayerDragState(cldsSizeL + (c.State - tldsSizeL)));
        EXPECT_EQ(f.AlignedHandle(), c.Anchor);
        // The gesture is cancelled because only the rule itself was under test.
        s.Surface.CancelGesture();
    }
}

TEST(TransformLayer, RotatedLayerResizedFromASideKeepsTheOppositeSideInPlace)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer(KBox, 30);
    s.Select(layer);
    TGR32_TransformLayer& f = s.Frame();
    const TFloatPoint right = f.RSideHandle().Point(), left = f.LSideHandle().Point();
    // Outwards along the layer's own X axis (turned by 30 degrees counter-clockwise).
    const double a = 30 * M_PI / 180;
    // 40 pixels outwards from the left handle along the layer's turned X axis: minus the cosine in
    // x, and plus the sine in y because y grows downwards.
    const QPointF to(left.X - 40 * std::cos(a), left.Y + 40 * std::sin(a));
    s.Press(left.X, left.Y);
    ASSERT_EQ(f.DragState(), tldsSizeL);
    s.Move((left.X + to.x()) / 2, (left.Y + to.y()) / 2);
    s.Move(to.x(), to.y());
    // The right handle stays put during the drag and after the release, while the width grows from
    // 200 to 240 and the angle is kept.
    EXPECT_NEAR(f.RSideHandle().Point().X, right.X, 0.05);
    EXPECT_NEAR(f.RSideHandle().Point().Y, right.Y, 0.05);
    s.Release(to.x(), to.y());
    EXPECT_NEAR(std::fabs(layer->Location().Width()), 240, 0.05);
    EXPECT_NEAR(layer->Angle(), 30, 0.001);
    EXPECT_NEAR(f.RSideHandle().Point().X, right.X, 0.05);
    EXPECT_NEAR(f.RSideHandle().Point().Y, right.Y, 0.05);
}

TEST(TransformLayer, SidePastTheOppositeStopsAtTheMinimumUnlessMirroringIsAllowed)
{
    // The right side is dragged from 500 to 150, across the left side at 300. With mirroring, the
    // right side lands at 150 and Left exceeds Right. Without it, the left side stays at 300 and
    // the width stops at the minimum size, which is 2 by default.
    for (bool fliped : {false, true}) {
        SCOPED_TRACE(fliped);
        TSurfaceDocument s;
        TTestLayer* layer = s.AddLayer(KBox);
        s.Select(layer);
        s.Frame().SetFliped(fliped);
        s.Drag(500, 250, 150, 250); // the right side dragged 150 pixels past the left one
        const TFloatRect& r = layer->Location();
        if (fliped) {
            EXPECT_NEAR(r.Left, 300, 0.01);
            EXPECT_NEAR(r.Right, 150, 0.01);
            EXPECT_GT(r.Left, r.Right);
        } else {
            EXPECT_GE(r.Width(), 2.0f);
            EXPECT_NEAR(r.Left, 300, 0.01);
        }
        EXPECT_TRUE(RectNear(r, s.Frame().Location()));
    }
}

TEST(TransformLayer, OutOfPageOffKeepsTheLayerOnThePage)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer(KBox);
    s.Select(layer);
    s.Frame().SetOutOfPage(false);
    // With out-of-page off, a move of 500 to the right is cut at the page edge at 800, leaving
    // (600, 200, 800, 300). The move up to -500 then stops the top at 0.
    s.Drag(400, 250, 900, 250); // moved against the right border
    EXPECT_TRUE(RectNear(layer->Location(), {600, 200, 800, 300}));
    s.Drag(700, 250, 700, -500); // and the top
    EXPECT_TRUE(RectNear(layer->Location(), {600, 0, 800, 100}));
    // Resizing past the border: the side creeps towards it and is clipped to it.
    s.Press(700, 100);
    // After those moves, (700, 100) is the bottom side's handle.
    ASSERT_EQ(s.Frame().DragState(), tldsSizeB);
    // Repeated moves to the same point below the page. Afterwards the bottom is clipped to the
    // page height of 600 and the top stays at 0.
    for (int i = 0; i < 60; ++i)
        s.Move(700, 900);
    s.Release(700, 900);
    EXPECT_NEAR(layer->Location().Bottom, 600, 0.01);
    EXPECT_NEAR(layer->Location().Top, 0, 0.01);
}

// The lock is set without a history step, and the frame still shows. A move, a resize from the
// bottom-right corner and a 60-degree rotation all leave the layer, the frame and the change count
// as they were.
TEST(TransformLayer, LockedLayerShowsTheFrameButNoGestureChangesIt)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer(KBox);
    {
        TGR32_HistoryPause pause(&s.History());
        layer->SetLock(true);
    }
    s.Select(layer);
    EXPECT_TRUE(s.Frame().Visible());
    const quint64 changes = s.History().ChangeCount();
    s.Drag(400, 250, 450, 300); // move
    s.Drag(500, 300, 600, 400); // resize
    const QPointF to = Turned(60);
    s.Drag(400, 150, to.x(), to.y()); // rotate
    EXPECT_TRUE(RectNear(layer->Location(), KBox));
    EXPECT_EQ(layer->Angle(), 0.0f);
    EXPECT_EQ(s.History().ChangeCount(), changes);
    EXPECT_TRUE(RectNear(s.Frame().Location(), KBox));
}

// Covers a zero-size layer, one far off the page and one at nearly 360 degrees. After drags to
// NaN, 1e300 and infinity and a cancelled press, each must keep a finite location and angle and
// have no work in progress.
TEST(TransformLayer, DegenerateAndFarAwayLayersSurviveGestures)
{
    struct {
        TFloatRect Location;
        float Angle;
    } const cases[] = {
        {{400, 250, 400, 250}, 0},                // zero size
        {{1e7f, 1e7f, 1e7f + 100, 1e7f + 50}, 0}, // far outside the page
        {{300, 200, 500, 300}, 359.99f},
    };
    for (const auto& c : cases) {
        TSurfaceDocument s;
        TTestLayer* layer;
        {
            TGR32_HistoryPause pause(&s.History());
            layer = s.Doc.AddLayer(c.Location);
            layer->SetLocationDirect(c.Location);
            layer->SetAngle(c.Angle);
        }
        s.Render();
        s.Select(layer);
        // The move handle is pressed, so each case starts a move whatever the layer's size or
        // place.
        const TFloatPoint p = s.Frame().MoveHandle().Point();
        s.Drag(p.X, p.Y, p.X + 20, p.Y + 10);
        s.Drag(p.X, p.Y, std::numeric_limits<double>::quiet_NaN(), 1e300);
        s.Press(p.X, p.Y);
        s.Move(std::numeric_limits<double>::infinity(), 5);
        s.Surface.CancelGesture();
        EXPECT_TRUE(std::isfinite(layer->Location().Left) && std::isfinite(layer->Location().Right));
        EXPECT_TRUE(std::isfinite(layer->Angle()));
        EXPECT_FALSE(s.Surface.IsWork());
    }
}

// The frame saves its settings as top-level tags in this fixed order. Decimals are written with a
// comma, as in 2,5. MinSize has an empty value and holds its X, 2 by default, as a child tag.
TEST(TransformLayer, EnvironmentTagsInOrderWithTheirDefaults)
{
    TSurfaceDocument s;
    TZelSon son;
    s.Frame().SaveSonTags(son.Root());
    QStringList names, values;
    for (TZelSonTag* t = son.Root()->FirstTag(); t; t = t->Next()) {
        names << t->Name();
        values << t->Value();
    }
    EXPECT_EQ(names, QStringList({"AngleStep", "AngleNoise", "Cropped", "Fliped", "MinSize", "PrimaryDragMode",
                                  "SecondaryDragMode", "OutOfPage", "GuideDraw", "GuideLength", "RotateOffset",
                                  "Handles", "RefreshDrag", "RefreshRotate", "MagnetMode", "MagnetBySizeEnabled"}));
    EXPECT_EQ(values,
              QStringList({"90", "2,5", "0", "0", "", "0", "1", "1", "0", "5000", "50", "4095", "1", "1", "0", "0"}));
    EXPECT_EQ(son.Root()->FindTag("MinSize")->FindTag("X")->Value(), "2");
}

// Values that are not finite, out of range or not numbers are refused, and the defaults stay: step
// 90, noise 2.5, guide length 5000, the free and free-proportion modes, magnet mode 0, mirroring
// off and a 2 x 2 minimum size. The unknown SomethingNew tag does not stop the load.
TEST(TransformLayer, EnvironmentValuesOutOfReasonAreRefused)
{
    TSurfaceDocument s;
    TZelSon son;
    TZelSonTag* root = son.Root();
    root->AddString("AngleStep", "nan");
    root->AddString("AngleNoise", "1e39");
    root->AddString("GuideLength", "inf");
    root->AddString("RotateOffset", "1,5e30");
    root->AddString("PrimaryDragMode", "99");
    root->AddString("SecondaryDragMode", "-1");
    root->AddString("Handles", "$7FFFFFFF");
    root->AddString("Fliped", "yes please");
    root->AddString("MagnetMode", "7");
    root->CreateTag("MinSize")->AddString("X", "1e30");
    root->AddString("SomethingNew", "1");
    s.Frame().LoadSonTags(root);
    TGR32_TransformLayer& f = s.Frame();
    EXPECT_EQ(f.AngleStep(), 90.0f);
    EXPECT_EQ(f.AngleNoise(), 2.5f);
    EXPECT_EQ(f.GuideLength(), 5000.0f);
    EXPECT_TRUE(std::isfinite(f.RotateOffset()));
    EXPECT_EQ(f.PrimaryDragMode(), tldmFree);
    EXPECT_EQ(f.SecondaryDragMode(), tldmFreeProportion);
    EXPECT_EQ(f.Handles(), 0xFFFF);
    EXPECT_FALSE(f.Fliped());
    EXPECT_EQ(f.MagnetMode(), 0);
    EXPECT_EQ(f.MinSize(), (TFloatPoint{2, 2}));
    // A huge step and noise are brought into one turn; a rotation with them still ends.
    root = son.Root();
    TZelSon other;
    // A step of 1e30 is brought to at most 360. A 33-degree rotation with a tiny noise still ends
    // with a finite angle.
    other.Root()->AddString("AngleStep", "1e30");
    other.Root()->AddString("AngleNoise", "0,0001");
    f.LoadSonTags(other.Root());
    EXPECT_LE(f.AngleStep(), 360.0f);
    TTestLayer* layer = s.AddLayer(KBox);
    s.Select(layer);
    const QPointF to = Turned(33);
    s.Drag(400, 150, to.x(), to.y());
    EXPECT_TRUE(std::isfinite(layer->Angle()));
}

// The project's environment holds one tag per overlay, with the select overlay first and the
// history after the transform overlays. Colours are written as $ followed by eight hex digits.
TEST(TransformLayer, EnvironmentFileHoldsTheOverlaysInOrder)
{
    TSurfaceDocument s;
    s.Frame().SetAngleStep(45);
    s.Surface.TransformSelect().SetEnable(true);
    TZelSon son;
    s.Doc.Project.SaveEnvSonTags(son.Root());
    QStringList names;
    for (TZelSonTag* t = son.Root()->FirstTag(); t && names.size() < 5; t = t->Next())
        names << t->Name();
    EXPECT_EQ(names, QStringList({"TGR32_TransformSelect", "TGR32_TransformLayer", "TGR32_TransformGroupLayer",
                                  "TGR32_TransformShape", "TGR32_History"}));
    const TZelSonTag* select = son.Root()->FindTag("TGR32_TransformSelect");
    EXPECT_EQ(select->FindTag("Enable")->Value(), "1");
    EXPECT_EQ(select->FindTag("FillColor")->Value(), "$7FFFFFFF");
    EXPECT_EQ(select->FindTag("EdgeColor")->Value(), "$C0000000");
    const TZelSonTag* group = son.Root()->FindTag("TGR32_TransformGroupLayer");
    ASSERT_TRUE(group->FirstTag());
    EXPECT_EQ(group->FirstTag()->Name(), "Cropped");
    EXPECT_EQ(son.Root()->FindTag("TGR32_TransformShape")->FindTag("Handles")->Value(), "7");

    // Read back into another project's surface.
    TSurfaceDocument t;
    // Loading the saved tags into a fresh project restores the changed step of 45 and the enabled
    // select overlay.
    t.Doc.Project.LoadEnvSonTags(son.Root());
    EXPECT_EQ(t.Frame().AngleStep(), 45.0f);
    EXPECT_TRUE(t.Surface.TransformSelect().Enable());
}

// Reads the environment file from the built data folder and checks the tool settings it sets. The
// test is skipped when the file is absent.
TEST(TransformLayer, ShippedEnvironmentFileSetsTheTools)
{
    const QString file = BinDir() + "/Data/Config/Env.son";
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "no built data folder at " << file.toStdString();
    TSurfaceDocument s;
    ASSERT_TRUE(s.Doc.Project.LoadEnvSon(file));
    EXPECT_TRUE(s.Surface.TransformSelect().Enable());
    EXPECT_EQ(s.Frame().AngleStep(), 90.0f);
    EXPECT_EQ(s.Frame().AngleNoise(), 2.5f);
    EXPECT_EQ(s.Frame().SecondaryDragMode(), tldmFreeProportion);
    EXPECT_EQ(s.Frame().MagnetMode(), 1);
    EXPECT_EQ(s.Frame().Handles(), 4095);
    EXPECT_EQ(s.Surface.TransformGroupLayer().Handles(), 255);
}

// The photo slide is offered only for a picture whose named photo, other than the blank
// placeholder, is partly hidden by its crop. Otherwise a press at the centre starts a plain move.
TEST(TransformLayer, PhotoSlideIsOfferedForCroppedPhotosOnlyAndIsOneStep)
{
    struct {
        const char* Photo;
        TFloatRect Crop;
        bool Offered;
    } const cases[] = {
        {"", {0.2f, 0, 0.8f, 1}, false},                   // no photo
        {"Image/Blank.png", {0.2f, 0, 0.8f, 1}, false},    // the empty slot's placeholder
        {"/photos/holiday.jpg", {0, 0, 1, 1}, false},      // the whole photo shows: nothing to slide
        {"/photos/holiday.jpg", {0.2f, 0, 0.8f, 1}, true}, // cropped at the sides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Photo);
        TSurfaceDocument s;
        TGR32_PictureLayer* picture;
        {
            TGR32_HistoryPause pause(&s.History());
            // Created directly in the page's layer list inside a history pause, so it adds no
            // step. Auto-crop is turned off before the crop rectangle is set.
            picture = new TGR32_PictureLayer(&s.Doc.Page->Layers());
            picture->SetAutoCrop(false);
            picture->SetLocation(KBox);
            picture->Picture().SetName(QString::fromLatin1(c.Photo));
            picture->SetCropRect(c.Crop);
        }
        s.Select(picture);
        EXPECT_EQ(s.Frame().SubMoveAvailable(), c.Offered);
        EXPECT_EQ(s.Frame().GetDragState({400, 250}), c.Offered ? tldsSubMove : tldsMove);
        if (!c.Offered)
            continue;
        const int steps = s.History().Count();
        s.Drag(400, 250, 420, 250);
        // 20 pixels of a 200-pixel frame showing 0.6 of the photo: 6 percent of the photo.
        EXPECT_NEAR(picture->SubMoveOffset().X, 6, 0.01);
        // The slide shifts the photo inside the frame, so the location stays KBox, and one step
        // undoes the offset back to 0.
        EXPECT_TRUE(RectNear(picture->Location(), KBox));
        EXPECT_EQ(s.History().Count(), steps + 1);
        s.History().Undo();
        EXPECT_NEAR(picture->SubMoveOffset().X, 0, 0.01);
    }
}

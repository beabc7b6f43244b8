/*
 * Tests how clicks, shift-clicks, right-clicks and band drags on the surface choose the active
 * layer or a selected group, and how the group overlay moves, aligns and centres its members.
 * TTwoLayers places two layers 200 apart so a point hits at most one of them. Tests read the
 * outcome through the page's active layer, the project's selected group, and the frame and group
 * overlays. Moves, alignments and centring are each expected to add one history step that undoes
 * cleanly, and to do nothing while a member is locked.
 */
#include "SurfaceFixture.h"

#include <QImage>
#include <QPainter>

namespace {

const Qt::KeyboardModifiers KShift = Qt::ShiftModifier;

// Two separate layers: A at the left, B at the right.
struct TTwoLayers : TSurfaceDocument {
    TTestLayer* A = AddLayer({100, 100, 200, 200});
    TTestLayer* B = AddLayer({400, 100, 500, 200});
    TGR32_CoreLayer* Active() const { return Doc.Page->ActiveLayer(); }
    const std::vector<TGR32_CoreLayer*>& Group() const { return Doc.Project.SelectedGroup(); }
};

} // namespace

TEST(Selection, ShiftClickBuildsAndDissolvesAGroup)
{
    TTwoLayers s;
    s.Click(150, 150);
    EXPECT_EQ(s.Active(), s.A);
    EXPECT_TRUE(s.Frame().Visible());
    // Shift-click on B while A is active turns the two into a group, in selection order. The
    // active layer is cleared and the single-layer frame hides, leaving the group overlay with two
    // layers.
    s.Click(450, 150, TZelMouseButton::Left, KShift);
    EXPECT_EQ(s.Active(), nullptr);
    EXPECT_EQ(s.Group(), (std::vector<TGR32_CoreLayer*>{s.A, s.B}));
    EXPECT_EQ(s.Surface.TransformGroupLayer().LayerCount(), 2);
    EXPECT_FALSE(s.Frame().Visible());
    // Shift-click inside a member thins the group; one member left becomes the active layer.
    s.Click(150, 150, TZelMouseButton::Left, KShift);
    EXPECT_TRUE(s.Group().empty());
    EXPECT_EQ(s.Active(), s.B);
    EXPECT_EQ(s.Frame().Layer(), s.B);
    EXPECT_EQ(s.Surface.TransformGroupLayer().LayerCount(), 0);
    EXPECT_FALSE(s.Surface.TransformGroupLayer().Visible());
}

TEST(Selection, RightClickKeepsASelectionItHits)
{
    TTwoLayers s;
    s.Click(150, 150);
    s.Click(450, 150, TZelMouseButton::Left, KShift);
    s.Click(450, 150, TZelMouseButton::Right);
    EXPECT_EQ(s.Group().size(), 2u);
    // On a layer that is not selected it selects that one alone.
    TTestLayer* c = s.AddLayer({100, 400, 200, 500});
    // C was just added and belongs to no group, so the right-click replaces the group with C as
    // the active layer.
    s.Click(150, 450, TZelMouseButton::Right);
    EXPECT_TRUE(s.Group().empty());
    EXPECT_EQ(s.Active(), c);
}

TEST(Selection, ClickOnNothingClearsUnlessShiftIsHeld)
{
    TTwoLayers s;
    s.Click(150, 150);
    // The empty page at (700, 500): with shift held the active layer A stays, while the plain
    // click next clears it and hides the frame.
    s.Click(700, 500, TZelMouseButton::Left, KShift);
    EXPECT_EQ(s.Active(), s.A);
    s.Click(700, 500);
    EXPECT_EQ(s.Active(), nullptr);
    EXPECT_FALSE(s.Frame().Visible());
    // Selection by clicks can be switched off.
    s.Doc.Project.SetSelectedLayer(false);
    s.Click(150, 150);
    EXPECT_EQ(s.Active(), nullptr);
}

TEST(Selection, BandSelectsOnlyLayersWhoseOpaquePixelsItCovers)
{
    TSurfaceDocument s;
    s.Surface.TransformSelect().SetEnable(true);
    // A clipart-like layer: transparent but for a spot in its middle (at 148..152).
    TTestLayer* spot = s.AddLayer({100, 100, 200, 200});
    spot->SpotOnly = true;
    spot->Rebuild();
    TTestLayer* solid = s.AddLayer({400, 100, 500, 200});
    s.Render();
    // Bands are QRectF (x, y, width, height), and a negative size means the drag runs leftward or
    // upward. For example, (130, 175, 30, -35) is dragged from (130, 175) to (160, 140) and covers
    // x 130..160 and y 140..175, which takes in the spot at 148..152.
    struct {
        QRectF Band;
        bool Spot, Solid;
    } const cases[] = {
        {{50, 50, 80, 80}, false, false},     // over the transparent margin of the spot layer only
        {{120, 120, 20, 20}, false, false},   // still the margin (the spot starts at 148)
        {{130, 175, 30, -35}, true, false},   // over the spot
        {{350, 50, 100, 100}, false, true},   // into the solid layer
        {{700, 150, -640, -100}, true, true}, // drawn backwards over both
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Band.x() << "," << c.Band.y());
        // Cleared for each case so a layer picked by one band does not carry into the next case's
        // check.
        s.Doc.Project.ClearSelect();
        // left() and top() return the stored x and y even when the size is negative, so the drag
        // starts at the first corner given and ends at x + width, y + height.
        s.Drag(c.Band.left(), c.Band.top(), c.Band.right(), c.Band.bottom(), KShift);
        EXPECT_EQ(s.Doc.Project.IsSelectLayer(spot), c.Spot);
        EXPECT_EQ(s.Doc.Project.IsSelectLayer(solid), c.Solid);
        EXPECT_FALSE(s.Surface.TransformSelect().IsWork());
        // A band moves nothing.
        EXPECT_TRUE(RectNear(spot->Location(), {100, 100, 200, 200}));
    }
}

TEST(Selection, DisabledBandStartsNothing)
{
    TTwoLayers s;
    // TransformSelect is never enabled here, so a press on the empty page at (20, 20) starts no
    // gesture, and the drag to (300, 300) selects nothing.
    s.Press(20, 20);
    EXPECT_FALSE(s.Surface.IsWork());
    s.Move(300, 300);
    s.Release(300, 300);
    EXPECT_TRUE(s.Group().empty());
    EXPECT_EQ(s.Active(), nullptr);
}

TEST(GroupLayer, GroupMoveIsOneUndoStepAndALockedMemberBlocksIt)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        TTwoLayers s;
        if (locked) {
            TGR32_HistoryPause pause(&s.History());
            s.B->SetLock(true);
        }
        s.Click(150, 150);
        s.Click(450, 150, TZelMouseButton::Left, KShift);
        const int steps = s.History().Count();
        s.Drag(150, 150, 190, 170); // inside A: the whole group moves
        EXPECT_FALSE(s.Surface.IsWork());
        // With B locked, the group drag leaves both layers where they were and records no history
        // step.
        if (locked) {
            EXPECT_TRUE(RectNear(s.A->Location(), {100, 100, 200, 200}));
            EXPECT_TRUE(RectNear(s.B->Location(), {400, 100, 500, 200}));
            EXPECT_EQ(s.History().Count(), steps);
            continue;
        }
        // Unlocked, both members move by the drag's (40, 20) in one step, and one Undo puts both
        // back.
        EXPECT_TRUE(RectNear(s.A->Location(), {140, 120, 240, 220}));
        EXPECT_TRUE(RectNear(s.B->Location(), {440, 120, 540, 220}));
        EXPECT_EQ(s.History().Count(), steps + 1);
        EXPECT_EQ(s.Group().size(), 2u); // still a group
        s.History().Undo();
        EXPECT_TRUE(RectNear(s.A->Location(), {100, 100, 200, 200}));
        EXPECT_TRUE(RectNear(s.B->Location(), {400, 100, 500, 200}));
    }
}

TEST(GroupLayer, AlignedAndCentered)
{
    TSurfaceDocument s;
    TTestLayer* a = s.AddLayer({100, 100, 200, 150});
    TTestLayer* b = s.AddLayer({300, 200, 450, 260});
    TTestLayer* c = s.AddLayer({500, 300, 700, 380});
    TGR32_TransformGroupLayer& g = s.Surface.TransformGroupLayer();
    for (TTestLayer* l : {a, b, c})
        s.Doc.Project.SelectLayer(l, true);
    s.Surface.SyncSelection();
    ASSERT_EQ(g.LayerCount(), 3);
    const int steps = s.History().Count();
    // Max width makes each member as wide as the widest (200) about its own centre. a, centred at
    // 150, becomes 50..250; b, centred at 375, becomes 275..475; c keeps its place.
    g.Aligned(tglamMaxWidth);
    EXPECT_TRUE(RectNear(a->Location(), {50, 100, 250, 150}));
    EXPECT_TRUE(RectNear(b->Location(), {275, 200, 475, 260}));
    EXPECT_TRUE(RectNear(c->Location(), {500, 300, 700, 380}));
    EXPECT_EQ(s.History().Count(), steps + 1);
    s.History().Undo();
    EXPECT_TRUE(RectNear(b->Location(), {300, 200, 450, 260}));

    g.Aligned(tglamLeft);
    // c's left moves from 500 to 100, the left edge of a.
    EXPECT_NEAR(c->Location().Left, 100, 0.01);
    s.History().Undo();
    // The union (100, 100)-(700, 380) centred on the page centre (400, 300): moved by (0, 60).
    g.Centered(tglcmAbsolute);
    EXPECT_TRUE(RectNear(a->Location(), {100, 160, 200, 210}));
    EXPECT_TRUE(RectNear(c->Location(), {500, 360, 700, 440}));
    s.History().Undo();
    // A locked member blocks both.
    {
        TGR32_HistoryPause pause(&s.History());
        b->SetLock(true);
    }
    // Counted after the lock so that only the alignment and the centring could add steps; neither
    // changes the count or a's place.
    const int before = s.History().Count();
    g.Aligned(tglamMinHeight);
    g.Centered(tglcmVertical);
    EXPECT_EQ(s.History().Count(), before);
    EXPECT_TRUE(RectNear(a->Location(), {100, 100, 200, 150}));
}

TEST(GroupLayer, RotatedMembersAlignByTheirBounds)
{
    TSurfaceDocument s;
    TTestLayer* a = s.AddLayer({100, 100, 200, 200}, 45); // bounds reach 100 - 20.7
    TTestLayer* b = s.AddLayer({300, 300, 400, 400});
    for (TTestLayer* l : {a, b})
        s.Doc.Project.SelectLayer(l, true);
    s.Surface.SyncSelection();
    // a at 45 degrees spans 100·√2 ≈ 141.4 across, so its bounds start at 150 - 70.7 ≈ 79.3. b's
    // bounds move there, while a, already leftmost, stays.
    s.Surface.TransformGroupLayer().Aligned(tglamLeft);
    EXPECT_NEAR(b->BoundSize().Left, a->BoundSize().Left, 0.01);
    EXPECT_NEAR(a->BoundSize().Left, 150 - 50 * std::sqrt(2.0), 0.01);
}

TEST(Selection, LayersDestroyedMidGestureAreLetGo)
{
    // The project emptied (pages and layers destroyed) while a move, a resize or a group move runs.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        TTwoLayers s;
        s.Click(150, 150);
        if (kind == 2)
            s.Click(450, 150, TZelMouseButton::Left, KShift);
        // Kind 1 presses at (200, 200), A's bottom-right corner, so its gesture is a resize. The
        // other kinds press inside A and move A, or the whole group for kind 2.
        const QPointF start = kind == 1 ? QPointF(200, 200) : QPointF(150, 150);
        s.Press(start.x(), start.y());
        s.Move(start.x() + 10, start.y() + 5);
        ASSERT_TRUE(s.Surface.IsWork());
        // Clearing the project mid-gesture must end the gesture and the tool drag, and release the
        // layers from both overlays. The later Move, Release, CancelGesture and Paint then run
        // with no layer to act on.
        s.Doc.Project.Clear();
        EXPECT_FALSE(s.Surface.IsWork());
        EXPECT_FALSE(s.Doc.Project.ToolDragging());
        EXPECT_EQ(s.Frame().Layer(), nullptr);
        EXPECT_EQ(s.Surface.TransformGroupLayer().LayerCount(), 0);
        s.Move(start.x() + 20, start.y() + 10);
        s.Release(start.x() + 20, start.y() + 10);
        s.Surface.CancelGesture();
        QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        s.Surface.Paint(painter);
    }
}

TEST(Selection, PressInsideTheFrameOnAnUpperLayerSelectsAndMovesThatLayer)
{
    TTwoLayers s;
    TTestLayer* upper = s.AddLayer({150, 150, 250, 250});
    s.Select(s.A);
    // upper (150..250) overlaps A and lies under the press, so the drag by (20, 10) selects upper
    // and moves it to (170, 160) while A is untouched.
    s.Drag(175, 175, 195, 185); // inside A's frame, on the upper layer
    EXPECT_EQ(s.Active(), upper);
    EXPECT_TRUE(RectNear(upper->Location(), {170, 160, 270, 260}));
    EXPECT_TRUE(RectNear(s.A->Location(), {100, 100, 200, 200}));
    // A press on the framed layer where nothing lies above it moves the framed layer.
    s.Drag(260, 240, 270, 240);
    // (260, 240) lies inside upper's moved box, 170..270 by 160..260, so the drag by 10 moves its
    // left to 180.
    EXPECT_TRUE(RectNear(upper->Location(), {180, 160, 280, 260}));
}

TEST(Selection, BandAndGroupFramesPaint)
{
    TTwoLayers s;
    s.Surface.TransformSelect().SetEnable(true);
    s.Click(150, 150);
    s.Click(450, 150, TZelMouseButton::Left, KShift);
    // With the group of A and B formed, a shift-press on the empty page starts a band, which is
    // still open when the surface paints.
    s.Press(600, 400, TZelMouseButton::Left, KShift);
    s.Move(700, 500, KShift);
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        s.Surface.Paint(painter);
    }
    // The band is filled and framed; the members' outlines and corners show.
    EXPECT_NE(qAlpha(canvas.pixel(650, 450)), 0);
    // (100, 100) and (500, 200) are A's top-left and B's bottom-right corners; (300, 300) lies
    // outside both layers and outside the band.
    EXPECT_NE(qAlpha(canvas.pixel(100, 100)), 0);
    EXPECT_NE(qAlpha(canvas.pixel(500, 200)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(300, 300)), 0);
    s.Release(700, 500, TZelMouseButton::Left, KShift);
}

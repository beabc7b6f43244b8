#include "SurfaceFixture.h"

namespace {

// The edited layer B (300, 300)-(400, 400) with snapping to all layers on.
struct TMagnet : TSurfaceDocument {
    TTestLayer* B = nullptr;
    explicit TMagnet(const std::vector<std::pair<TFloatRect, float>>& AOthers = {})
    {
        for (const auto& [r, angle] : AOthers)
            Others.push_back(AddLayer(r, angle));
        B = AddLayer({300, 300, 400, 400});
        Select(B);
        Frame().SetMagnetMode(1);
    }
    std::vector<TTestLayer*> Others;
};

} // namespace

TEST(Magnet, MoveSnapsPointsThenLayerLinesThenPageLines)
{
    struct {
        const char* Name;
        std::vector<std::pair<TFloatRect, float>> Others;
        QPointF By; // how far B is dragged
        TFloatRect Expected;
    } const cases[] = {
        // B's top-left comes 3 pixels from A's bottom-right corner.
        {"point", {{{100, 100, 200, 200}, 0}}, {-97, -97}, {200, 200, 300, 300}},
        // B's centre 3 pixels right of A's vertical centre line, far below it.
        {"layer line", {{{100, 100, 200, 200}, 0}}, {-197, 0}, {100, 300, 200, 400}},
        // B's left side 3 pixels left of the page's vertical centre line.
        {"page line", {}, {97, -200}, {400, 100, 500, 200}},
        // Beyond the magnet distance nothing snaps.
        {"free", {{{100, 100, 200, 200}, 0}}, {-90, -90}, {210, 210, 310, 310}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMagnet s(c.Others);
        s.Press(350, 350);
        s.Move(350 + c.By.x() / 2, 350 + c.By.y() / 2);
        s.Move(350 + c.By.x(), 350 + c.By.y());
        EXPECT_TRUE(RectNear(s.Frame().Location(), c.Expected));
        const bool snapped = std::string(c.Name) != "free";
        EXPECT_EQ(s.Frame().UseHighlightPoint(), snapped);
        if (std::string(c.Name) == "point" || std::string(c.Name) == "layer line") {
            EXPECT_TRUE(s.Others[0]->Highlight() & hlContour);
        }
        s.Release(350 + c.By.x(), 350 + c.By.y());
        EXPECT_TRUE(RectNear(s.B->Location(), c.Expected));
        // The release clears the marks.
        EXPECT_FALSE(s.Frame().UseHighlightPoint());
        for (TTestLayer* other : s.Others)
            EXPECT_EQ(other->Highlight(), 0);
    }
}

TEST(Magnet, SnapReleasesOnceThePointerMovesOn)
{
    TMagnet s;
    s.Press(350, 350);
    s.Move(447, 150); // left side 3 short of the page's centre line: held at 400
    EXPECT_NEAR(s.Frame().Location().Left, 400, 0.01);
    s.Move(460, 150); // 10 past it: free again, from the unsnapped position
    EXPECT_NEAR(s.Frame().Location().Left, 410, 0.01);
    s.Release(460, 150);
}

TEST(Magnet, ResizeSnapsTheMovingEdge)
{
    TMagnet s({{{500, 100, 600, 200}, 0.0f}});
    s.Press(400, 350); // right side
    s.Move(450, 350);
    s.Move(497, 350);
    EXPECT_TRUE(RectNear(s.Frame().Location(), {300, 300, 500, 400}));
    EXPECT_TRUE(s.Others[0]->Highlight() & hlContour);
    s.Release(497, 350);
    EXPECT_TRUE(RectNear(s.B->Location(), {300, 300, 500, 400}));
}

TEST(Magnet, ResizeSnapsToAnEqualWidth)
{
    TMagnet s({{{500, 100, 650, 200}, 0.0f}});
    s.Frame().SetMagnetBySizeEnabled(true);
    s.Press(400, 350); // right side: B 100 wide, A 150 wide
    s.Move(448, 350);  // 148 wide: no edge in reach, the width of A is
    EXPECT_NEAR(s.Frame().Location().Width(), 150, 0.01);
    EXPECT_TRUE(s.Others[0]->Highlight() & hlWidth);
    EXPECT_TRUE(s.B->Highlight() & hlWidth);
    s.Release(448, 350);
}

TEST(Magnet, AngleSnapsToOtherLayersThenTo45DegreeSteps)
{
    struct {
        float Other; // angle of the other layer (none when negative)
        double Turn;
        float Expected;
    } const cases[] = {
        {-1, 43, 45}, {-1, 39, 39}, {30, 33, 30}, {30, 25.5, 30}, {-1, 358, 360}, {-1, 318, 315},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Turn);
        std::vector<std::pair<TFloatRect, float>> others;
        if (c.Other >= 0)
            others.push_back({{100, 100, 150, 150}, c.Other});
        TMagnet s(others);
        // The rotate handle 50 above the top side, the centre at (350, 350).
        const double a = c.Turn * M_PI / 180;
        const QPointF to(350 - 100 * std::sin(a), 350 - 100 * std::cos(a));
        s.Press(350, 250);
        ASSERT_EQ(s.Frame().DragState(), tldsRotate);
        s.Move(to.x(), to.y());
        s.Release(to.x(), to.y());
        EXPECT_NEAR(s.B->Angle(), c.Expected, 0.01);
    }
}

TEST(Magnet, TurnedLayerResizedFromASideSnapsItsBoundsAndKeepsTheAnchor)
{
    TMagnet s({{{600, 100, 700, 500}, 0.0f}});
    {
        TGR32_HistoryPause pause(&s.History());
        s.B->SetAngle(30);
    }
    s.Select(s.B);
    TGR32_TransformLayer& f = s.Frame();
    const TFloatPoint left = f.LSideHandle().Point(), right = f.RSideHandle().Point();
    // Outwards along the layer's X axis until the turned box's right edge is about 3 short of A's left (600).
    const double a = 30 * M_PI / 180;
    const double boxRight = s.B->BoundSize().Right;
    const double along = (600 - 3 - boxRight) / std::cos(a);
    s.Press(right.X, right.Y);
    ASSERT_EQ(f.DragState(), tldsSizeR);
    s.Move(right.X + along / 2 * std::cos(a), right.Y - along / 2 * std::sin(a));
    s.Move(right.X + along * std::cos(a), right.Y - along * std::sin(a));
    s.Release(right.X + along * std::cos(a), right.Y - along * std::sin(a));
    EXPECT_NEAR(s.B->BoundSize().Right, 600, 0.05);
    EXPECT_NEAR(s.B->Angle(), 30, 0.001);
    EXPECT_NEAR(f.LSideHandle().Point().X, left.X, 0.05);
    EXPECT_NEAR(f.LSideHandle().Point().Y, left.Y, 0.05);
}

/*
 * Tests three surface overlays other than the layer frame. The grid pulls rectangles onto its
 * cells, the creator makes a dragged rectangle a layer's location, and the shape editor drags one
 * point of a polygon. Each test drives a TSurfaceDocument with presses and drags, then checks
 * locations, history counts or polygon points.
 */
#include "GR32_ZelPolygon.h"
#include "SurfaceFixture.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_TransformCreator.h"
#include "TGR32_TransformGrid.h"
#include "TGR32_TransformShape.h"
#include "TZelSon.h"

TEST(TransformGrid, AlignsMovesByTheirCornerAndResizesByEveryEdgeInReach)
{
    TSurfaceDocument s; // 800 x 600: cells of 60 (10 % of the smaller side), reach 6
    TGR32_TransformGrid& grid = s.Surface.TransformGrid();
    struct {
        bool Enable;
        bool Moving;
        float Angle;
        TFloatRect In, Out;
    } const cases[] = {
        {true, true, 0, {63, 125, 163, 225}, {60, 120, 160, 220}},
        {true, true, 90, {63, 125, 163, 225}, {60, 120, 160, 220}},
        {true, true, 30, {63, 125, 163, 225}, {63, 125, 163, 225}}, // turned: left alone
        {true, false, 0, {300, 200, 482, 305}, {300, 200, 480, 300}},
        {true, true, 0, {70, 130, 170, 230}, {70, 130, 170, 230}}, // out of reach
        {false, true, 0, {63, 125, 163, 225}, {63, 125, 163, 225}},
    };
    for (const auto& c : cases) {
        grid.SetEnable(c.Enable);
        TFloatRect r = c.In;
        grid.Align(r, c.Moving, c.Angle);
        EXPECT_TRUE(RectNear(r, c.Out)) << c.In.Left << " moving " << c.Moving << " angle " << c.Angle;
    }
    // A move of the frame takes the grid.
    grid.SetEnable(true);
    TTestLayer* layer = s.AddLayer({300, 300, 400, 400});
    s.Select(layer);
    // Dragged by (3, 4), the left and top land 3 and 4 from 300, so the grid pulls the layer back
    // to where it was.
    s.Drag(350, 350, 353, 354);
    EXPECT_TRUE(RectNear(layer->Location(), {300, 300, 400, 400}));
    s.Drag(350, 350, 372, 350); // 322 is nearer 300 than 360, but beyond the reach
    EXPECT_TRUE(RectNear(layer->Location(), {322, 300, 422, 400}));
}

TEST(TransformCreator, DrawnRectangleBecomesTheLayersPlaceInOneStep)
{
    TSurfaceDocument s;
    TTestLayer* layer = s.AddLayer({10, 10, 20, 20});
    TGR32_TransformCreator& creator = s.Surface.TransformCreator();
    creator.SetLayer(layer);
    s.Drag(300, 250, 100, 100); // disabled: nothing but a click on the empty page
    EXPECT_TRUE(RectNear(layer->Location(), {10, 10, 20, 20}));
    creator.SetEnable(true);
    // Counted before the drawn drag, which must add exactly one history step.
    const int steps = s.History().Count();
    s.Drag(300, 250, 100, 100);
    EXPECT_TRUE(RectNear(layer->Location(), {100, 100, 300, 250}));
    EXPECT_EQ(s.History().Count(), steps + 1);
    EXPECT_FALSE(creator.IsWork());
    s.Click(500, 500); // a click draws nothing
    EXPECT_TRUE(RectNear(layer->Location(), {100, 100, 300, 250}));
}

TEST(TransformShape, DragsOnePointOfTheOutline)
{
    TSurfaceDocument s;
    TGR32_ShapeLayer* layer;
    {
        TGR32_HistoryPause pause(&s.History());
        layer = new TGR32_ShapeLayer(&s.Doc.Page->Layers());
        layer->SetLocation({300, 200, 500, 300});
    }
    TGR32_TransformShape& editor = s.Surface.TransformShape();
    TPolygon32& polygon = *editor.Shape().Polygon();
    polygon.Clear();
    // The outline lies in the layer's unit square. Point (1, 1) is the layer's bottom-right corner
    // (500, 300), which the hit test finds; the centre (400, 250) hits no point.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
        polygon.AddFloat(x, y);
    editor.SetLayer(layer);
    EXPECT_TRUE(editor.DoHitTest({500, 300}));
    EXPECT_FALSE(editor.DoHitTest({400, 250}));
    // A drag by (20, 10) over a 200 by 100 layer moves point 2 by 0.1 in each unit, to (1.1, 1.1),
    // while point 0 stays at the origin.
    s.Drag(500, 300, 520, 310);
    EXPECT_FALSE(editor.IsWork());
    EXPECT_NEAR(FixedToFloat(polygon.Outline(0)[2].X), 1.1, 0.001);
    EXPECT_NEAR(FixedToFloat(polygon.Outline(0)[2].Y), 1.1, 0.001);
    EXPECT_NEAR(FixedToFloat(polygon.Outline(0)[0].X), 0, 0.001);
    // Its one stored setting.
    editor.SetHandles(tshNormal);
    TZelSon son;
    editor.SaveSonTags(son.Root());
    EXPECT_EQ(son.Root()->FindTag("Handles")->Value(), "1");
}

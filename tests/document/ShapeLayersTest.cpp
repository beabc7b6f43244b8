/*
 * Checks shape and curve layers on a page: their default placement, the round trip of their saved
 * tags, undo of a shape change, and a golden-image render with shadows. Layers are attached by
 * passing the page's layer list to their constructors. `PaintPage` renders the whole page for
 * image comparison.
 */
#include "DocumentFixture.h"

#include "ImageCompare.h"
#include "TGR32_Curve.h"
#include "TGR32_CurveLayer.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_SoftShadow.h"

namespace {

// Renders the page into a white bitmap of its thumbnail size for argument 0. It returns a deep
// copy of the image so the result outlives the local bitmap.
QImage PaintPage(TGR32_CorePage* APage)
{
    const QSize size = APage->GetThumbnailSize(0);
    TBitmap32 out(size.width(), size.height(), 0xFFFFFFFF);
    EXPECT_TRUE(APage->PaintTo(out, out.BoundsRect()));
    return out.Image().copy();
}

} // namespace

TEST(ShapeLayers, DefaultPlacementIsASquareThatCascades)
{
    TDocument doc(400, 300); // shown at 800 x 600
    auto* shape = new TGR32_ShapeLayer(&doc.Page->Layers());
    int x = 200, y = 150;
    shape->LocationDefault(x, y);
    // The half side uses integer division: `(Width + Height) / 14`. For an 800 x 600 page that is
    // 100, so the square spans 100 to 300 across.
    const float half = float((doc.Page->Width() + doc.Page->Height()) / 14);
    EXPECT_EQ(shape->Location(), (TFloatRect{200 - half, 150 - half, 200 + half, 150 + half}));
    // The point is moved on by a tenth of the page size for the next layer. For an 800 x 600 page
    // that goes from 200, 150 to 280, 210.
    EXPECT_EQ(x, 200 + doc.Page->Width() / 10);
    EXPECT_EQ(y, 150 + doc.Page->Height() / 10);
    auto* curve = new TGR32_CurveLayer(&doc.Page->Layers());
    curve->LocationDefault(x, y);
    // The curve is placed from the already moved point but gets a square of the same side.
    EXPECT_FLOAT_EQ(curve->Location().Width(), 2 * half);
}

TEST(ShapeLayers, TagsRoundTripAndShapeChangesAreUndoable)
{
    TDocument doc;
    auto* layer = new TGR32_ShapeLayer(&doc.Page->Layers());
    layer->SetLocation({50, 40, 250, 200});
    layer->LayerShape().CreateBuilder(QStringLiteral("TGR32_StarShape"));
    layer->LayerShape().SetFillSolid(0xFFCC3344);
    TZelSon first;
    layer->SaveSonTags(first.Root());
    ASSERT_TRUE(first.Root()->FindTag(QStringLiteral("Shape")));
    // The shape's own tag is written last, after the layer's common tags.
    EXPECT_EQ(first.Root()->Tag(first.Root()->Count() - 1)->Name(), QStringLiteral("Shape"));

    auto* copy = new TGR32_ShapeLayer(&doc.Page->Layers());
    copy->LoadSonTags(first.Root());
    TZelSon second;
    copy->SaveSonTags(second.Root());
    // The copy's caption is set to the original's before the trees are compared, so only the other
    // tags must match exactly.
    second.Root()->FindTag(QStringLiteral("Caption"))->SetValue(layer->Caption());
    EXPECT_TRUE(first.Root()->IsEqual(*second.Root()));

    doc.Project.History().SetEnable(true);
    doc.Project.DoRenderBuffer();
    // After a render the layer is up to date, so the later `NeedsRebuild` result comes only from
    // the fill change.
    EXPECT_FALSE(layer->NeedsRebuild());
    layer->LayerShape().SetFillSolid(0xFF00AA00);
    EXPECT_TRUE(layer->NeedsRebuild()) << "a change of the shape re-renders the layer";
    doc.Project.History().Undo();
    EXPECT_EQ(layer->LayerShape().FillSolid(), 0xFFCC3344u);
}

TEST(ShapeLayers, GoldenShapeAndCurveWithShadows)
{
    TDocument doc(200, 150);
    const float w = float(doc.Page->Width()), h = float(doc.Page->Height());
    auto* shape = new TGR32_ShapeLayer(&doc.Page->Layers());
    shape->SetLocation({w * 0.05f, h * 0.1f, w * 0.5f, h * 0.8f});
    shape->LayerShape().CreateBuilder(QStringLiteral("TGR32_StarShape"));
    shape->LayerShape().SetFillSolid(0xFFE0A030);
    shape->Shadow().SetEnable(true);
    shape->Shadow().SetLength(3);
    shape->Shadow().SetSmooth(4);
    shape->Shadow().SetColor(0x90000000);
    shape->SetAngle(15);

    auto* curve = new TGR32_CurveLayer(&doc.Page->Layers());
    curve->SetLocation({w * 0.55f, h * 0.15f, w * 0.95f, h * 0.85f});
    for (int i = 0; i <= 20; ++i)
        curve->Curve().Line().push_back({float(i) * 3.5f, 50 + 35 * float(std::sin(i * 0.6))}); // image pixels
    curve->Shadow().SetEnable(true);
    curve->Shadow().SetColor(0x80303030);
    // The page is compared with a stored golden image, passing 2 as the allowed difference.
    EXPECT_TRUE(ImageMatchesGolden(PaintPage(doc.Page), QStringLiteral("document/ShapeAndCurveLayers"), 2));
}

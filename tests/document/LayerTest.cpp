/*
 * Checks layer behaviour through the TDocument fixture, which adds TTestLayer instances to a
 * single page: angle wrapping, when the cached bitmap is rebuilt, the minimum size, hit testing,
 * undo of creation and deletion, stacking, saved tags and locking. Each test builds its own
 * document and reads the layer back through its getters. Order matters in several tests:
 * DoRenderBuffer or a BeginUpdate/EndUpdate(false) pair must run before rebuild counts or adjusted
 * locations are read. History must be enabled before the changes that are meant to be undone.
 */
#include "DocumentFixture.h"

#include <QTemporaryDir>

TEST(Layer, AnglesAreBroughtIntoRange)
{
    TDocument doc;
    TTestLayer* layer = doc.AddLayer({10, 10, 110, 60});
    // Each pair is an input and the exact angle expected back. Negative inputs gain whole turns:
    // -380 + 360 = -20, and -20 + 360 = 340. Likewise -1000 + 3 * 360 = 80. Positive whole turns
    // above one turn come down to 360, while 0 and -360 give 0, so both ends of the range are
    // pinned.
    const std::pair<float, float> cases[] = {{-30, 330},
                                             {720, 360},
                                             {360, 360},
                                             {45.5f, 45.5f},
                                             {0, 0},
                                             {-360, 0},
                                             {-380, 340},
                                             {-1000, 80},
                                             // Far beyond one turn: the remainder, not an endless loop.
                                             {3.6e30f, std::fmod(3.6e30f, 360.0f)},
                                             {-1e38f, std::fmod(-1e38f, 360.0f) + 360}};
    // The streamed value names the failing input in the test output.
    for (const auto& [value, expected] : cases) {
        layer->SetAngle(value);
        EXPECT_EQ(layer->Angle(), expected) << value;
    }
}

TEST(Layer, APureMoveKeepsTheCachedBitmapAndAResizeRebuildsIt)
{
    TDocument doc;
    TTestLayer* layer = doc.AddLayer({10, 10, 110, 60});
    // The first render builds the bitmap once; later counts are measured against this 1.
    doc.Project.DoRenderBuffer();
    ASSERT_EQ(layer->Rebuilds, 1);
    // Each move shifts opposite edges by the same amount, so the size stays 100 x 50 and only the
    // position changes.
    for (float d : {1.0f, 37.5f, 250.0f}) {
        TFloatRect r = layer->Location();
        layer->SetLocation({r.Left + d, r.Top + d / 2, r.Right + d, r.Bottom + d / 2});
        doc.Project.BeginUpdate();
        doc.Project.EndUpdate(false);
    }
    EXPECT_EQ(layer->Rebuilds, 1);
    const TFloatRect r = layer->Location();
    // Widening by 10 changes the size, so the next update must rebuild.
    layer->SetLocation({r.Left, r.Top, r.Right + 10, r.Bottom});
    doc.Project.BeginUpdate();
    doc.Project.EndUpdate(false);
    EXPECT_EQ(layer->Rebuilds, 2);
    // A turn changes the rendered bitmap just as a resize does.
    layer->SetAngle(30);
    doc.Project.BeginUpdate();
    doc.Project.EndUpdate(false);
    EXPECT_EQ(layer->Rebuilds, 3);
}

TEST(Layer, ShrinkingBelowTheMinimumKeepsTheMinimumAroundThePreviousCentre)
{
    TDocument doc;
    TTestLayer* layer = doc.AddLayer({100, 100, 200, 140}); // centre (150, 120)
    layer->SetLocation({300, 90, 301, 190});                // width 1 < 2
    // The width of 2 is centred on the previous centre x of 150, giving 149..151. The height of
    // 100 is centred on the previous y of 120, not on the new rectangle's own centre of 140.
    EXPECT_EQ(layer->Location(), (TFloatRect{149, 70, 151, 170}));
    layer->SetLocation({310, 90, 309, 95}); // mirrored and too thin: the mirroring stays
    // The width of -1 becomes -2 around 150, giving 151..149. The height of 5 is kept and centred
    // on 120, giving 117.5..122.5.
    EXPECT_EQ(layer->Location(), (TFloatRect{151, 117.5f, 149, 122.5f}));

    TFloatRect size{0, 0, 1, 4};
    // Resizing through the right side handle with a 1 x 4 proposal doubles both sides to reach the
    // minimum width of 2, so the 1:4 proportion becomes 2 x 8.
    layer->OnResize(size, layer->Location(), cldsSizeR);
    EXPECT_FLOAT_EQ(size.Width(), 2);
    EXPECT_FLOAT_EQ(size.Height(), 8);
}

TEST(Layer, AlphaHitTestingLooksForOpaquePixelsNearThePoint)
{
    TDocument doc(800, 600);
    TTestLayer* layer = doc.AddLayer({100, 100, 300, 300});
    // The assertions below rely on the test layer then having opaque pixels only near its centre.
    layer->SpotOnly = true;
    doc.Project.DoRenderBuffer();
    const TFloatRect r = layer->GetAdjustedLocation();
    const int cx = int((r.Left + r.Right) / 2), cy = int((r.Top + r.Bottom) / 2);
    EXPECT_TRUE(layer->DoHitTest(cx, cy));            // on the diagonal of the quadrilateral, which is inside
    EXPECT_TRUE(layer->DoHitTest(cx + 10, cy));       // the spot is within 10 pixels
    EXPECT_FALSE(layer->DoHitTest(cx + 30, cy + 30)); // only transparency around
    // Without alpha testing only the location decides, so the transparent point now hits.
    layer->SetAlphaHit(false);
    EXPECT_TRUE(layer->DoHitTest(cx + 30, cy + 30));
    EXPECT_FALSE(layer->DoHitTest(int(r.Right) + 5, cy)); // outside the location
    // A hidden layer never hits, even at its opaque centre.
    layer->SetVisible(false);
    EXPECT_FALSE(layer->DoHitTest(cx, cy));
}

TEST(Layer, HitTestingFollowsTheRotatedQuadrilateralWithEdgesOutside)
{
    TDocument doc(800, 600);
    TTestLayer* layer = doc.AddLayer({100, 100, 300, 140});
    // Alpha is off so only the quadrilateral decides.
    layer->SetAlphaHit(false);
    doc.Project.DoRenderBuffer();
    const TFloatPoint tl = layer->TLCornerHandle().Point(), br = layer->BRCornerHandle().Point();
    // A point exactly on an edge counts as outside; one pixel inward counts as inside.
    EXPECT_FALSE(layer->HitTestLocation(tl.X, (tl.Y + br.Y) / 2)); // on the left edge
    EXPECT_TRUE(layer->HitTestLocation(tl.X + 1, (tl.Y + br.Y) / 2));
    layer->SetAngle(90);
    doc.Project.DoRenderBuffer();
    const TFloatRect r = layer->GetAdjustedLocation();
    const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // Turned a quarter, the long side stands upright.
    EXPECT_TRUE(layer->HitTestLocation(cx, cy - (r.Right - r.Left) / 2 + 2));
    // The point lies half the rectangle's width right of the centre, but the turned 200 x 40 layer
    // reaches only 20 to either side.
    EXPECT_FALSE(layer->HitTestLocation(cx + (r.Right - r.Left) / 2 - 2, cy));
}

TEST(Layer, CreationAndDeletionAreUndoableAndDiscardedCreationsAreFreed)
{
    TDocument doc;
    TGR32_History& history = doc.Project.History();
    // Enabled before AddLayer so that creation and location are recorded as undo steps.
    history.SetEnable(true);
    TTestLayer* layer = doc.AddLayer({10, 10, 50, 50});
    EXPECT_EQ(doc.Page->Layers().Count(), 1);
    // Deleting only marks and hides the layer; it stays in the page's list.
    layer->Delete();
    EXPECT_TRUE(layer->Deleted());
    EXPECT_FALSE(layer->Visible());
    history.Undo();
    EXPECT_FALSE(layer->Deleted());
    EXPECT_TRUE(layer->Visible());
    history.Undo(); // location
    history.Undo(); // creation
    EXPECT_TRUE(layer->Deleted());
    // An undone creation is still held in the list, because a redo could bring it back.
    EXPECT_EQ(doc.Page->Layers().Count(), 1);
    doc.Page->SetFillSolidColor(0xFF000000); // a new change discards the undone creation: the layer is freed
    EXPECT_EQ(doc.Page->Layers().Count(), 0);
}

TEST(Layer, StackingSkipsDeletedLayers)
{
    TDocument doc;
    TTestLayer* a = doc.AddLayer({0, 0, 10, 10});
    TTestLayer* b = doc.AddLayer({0, 0, 10, 10});
    TTestLayer* c = doc.AddLayer({0, 0, 10, 10});
    // History starts after the three additions, so only the deletion and the move can be undone.
    doc.Project.History().SetEnable(true);
    b->Delete();
    EXPECT_TRUE(a->UpEnable());
    a->Up();
    // Up skips the deleted b and lands above c: a goes from 0 to 2 and c drops to 1.
    EXPECT_EQ(a->Index(), 2);
    EXPECT_EQ(c->Index(), 1);
    EXPECT_FALSE(a->UpEnable());
    // One undo reverses the move alone, returning a to index 0.
    doc.Project.History().Undo();
    EXPECT_EQ(a->Index(), 0);
}

TEST(Layer, LocationsAreStoredAsPageFractionsAndSurviveAnotherDesignQuality)
{
    TDocument doc(1600, 1200);
    ASSERT_EQ(doc.Page->GetSize(), QSize(800, 600));      // the design size, fitted into 60 % of the screen
    // The location is 80/800 = 0.1 to 400/800 = 0.5 horizontally and 60/600 = 0.1 to 300/600 = 0.5
    // vertically.
    TTestLayer* layer = doc.AddLayer({80, 60, 400, 300}); // 0.1 .. 0.5 of it
    layer->SetAngle(15);
    layer->SetCaption(QStringLiteral("Фото"));
    layer->SetMasterAlpha(200);
    layer->SetLock(true);
    TZelSon saved;
    layer->SaveSonTags(saved.Root());
    const TZelSonTag* location = saved.Root()->FindTag(QStringLiteral("Location"));
    EXPECT_NEAR(location->FindTag(QStringLiteral("Left"))->AsFloat(), 0.1, 1e-6);
    EXPECT_NEAR(location->FindTag(QStringLiteral("Bottom"))->AsFloat(), 0.5, 1e-6);
    QStringList names;
    for (TZelSonTag* tag = saved.Root()->FirstTag(); tag; tag = tag->Next())
        names << tag->Name();
    // The tags are written in this fixed order; a change of order fails here.
    EXPECT_EQ(names, (QStringList{"Visible", "Caption", "Angle", "Location", "Bitmap", "MasterAlpha", "Shadow",
                                  "Filters", "Lock", "FShape"}));

    TDocument other(1600, 1200);
    other.Project.SetDesignQuality(30);
    // Clearing and setting the active page again makes the page take the new quality, as the size
    // check below confirms.
    other.Project.SetActivePage(nullptr);
    other.Project.SetActivePage(other.Page);
    ASSERT_EQ(other.Page->GetSize(), QSize(400, 300));
    auto* copy = new TGR32_CoreLayer(&other.Page->Layers());
    copy->LoadSonTags(saved.Root());
    // The stored fractions scale to the smaller page: 0.1 * 400 = 40 and 0.5 * 300 = 150.
    EXPECT_NEAR(copy->Location().Left, 40, 1e-3);
    EXPECT_NEAR(copy->Location().Bottom, 150, 1e-3);
    EXPECT_EQ(copy->Angle(), 15);
    EXPECT_EQ(copy->Caption(), QStringLiteral("Фото"));
    EXPECT_EQ(copy->MasterAlpha(), 200);
    EXPECT_TRUE(copy->Lock());
}

TEST(Layer, LockedLayersIgnoreGeometryChanges)
{
    TDocument doc;
    TTestLayer* layer = doc.AddLayer({10, 10, 50, 50});
    layer->SetLock(true);
    // While locked, the location and angle setters leave the values unchanged.
    layer->SetLocation({20, 20, 60, 60});
    layer->SetAngle(10);
    layer->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(layer->Location(), (TFloatRect{10, 10, 50, 50}));
    EXPECT_EQ(layer->Angle(), 0);
    layer->SetLock(false);
    layer->SetAngle(10);
    EXPECT_EQ(layer->Angle(), 10);
}

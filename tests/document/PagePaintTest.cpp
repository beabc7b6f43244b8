#include "DocumentFixture.h"

#include <stdexcept>

namespace {

QImage Paint(TGR32_CorePage* APage, bool* AOk = nullptr)
{
    const QSize size = APage->GetThumbnailSize(0);
    TBitmap32 out(size.width(), size.height(), 0xFF000000);
    const bool ok = APage->PaintTo(out, out.BoundsRect());
    if (AOk)
        *AOk = ok;
    return out.Image().copy();
}

} // namespace

TEST(PagePaint, TheRenderThreadPaintsTheSameAndLocksThePageMeanwhile)
{
    TDocument doc(300, 200);
    doc.Page->SetFillSolidColor(0xFF405060);
    TTestLayer* layer = doc.AddLayer({20, 20, 120, 90});
    doc.AddLayer({100, 60, 260, 180})->SetAngle(20);
    doc.Project.History().SetEnable(true);
    const QImage direct = Paint(doc.Page);

    doc.Project.RenderPagesInTread = true;
    layer->DelayMs = 60; // long enough for the window's thread to be asked to keep the window alive
    int progress = 0;
    bool refused = true;
    doc.Project.SetRenderProgress([&] {
        if (!doc.Page->RenderLocked())
            return; // also called between layers of the screen render that follows
        ++progress;
        // The window's thread keeps running while the page paints elsewhere: the user's changes are refused.
        doc.Page->SetFillSolidColor(0xFFFF0000);
        layer->SetLocation({0, 0, 10, 10});
        refused = refused && doc.Page->FillSolidColor() == 0xFF405060 && layer->Location().Left == 20;
    });
    const QImage threaded = Paint(doc.Page);
    EXPECT_GT(progress, 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(threaded, direct);
    EXPECT_FALSE(doc.Page->RenderLocked());
    doc.Project.SetRenderProgress({});
    doc.Page->SetFillSolidColor(0xFFFF0000);
    EXPECT_EQ(doc.Page->FillSolidColor(), 0xFFFF0000u);
}

TEST(PagePaint, AFailingRenderIsReportedAndEverythingIsRestored)
{
    for (bool threaded : {false, true}) {
        TDocument doc(200, 100);
        TTestLayer* layer = doc.AddLayer({10, 10, 90, 60});
        layer->Throw = true;
        doc.Project.History().SetEnable(true);
        doc.Project.RenderPagesInTread = threaded;
        bool ok = true;
        Paint(doc.Page, &ok);
        EXPECT_FALSE(ok) << threaded;
        EXPECT_TRUE(doc.Project.Designed());
        EXPECT_TRUE(doc.Project.RenderedEnable());
        EXPECT_TRUE(doc.Project.History().Enable());
        EXPECT_FALSE(doc.Page->PaintToMode());
        layer->Throw = false;
        Paint(doc.Page, &ok);
        EXPECT_TRUE(ok) << threaded;
    }
}

TEST(PagePaint, PaintFlagsLeaveOutThePageOrTheLayers)
{
    TDocument doc(100, 100);
    doc.Page->SetFillSolidColor(0xFF00FF00);
    doc.AddLayer({0, 0, float(doc.Page->Width()) / 2, float(doc.Page->Height())}); // the left half
    TBitmap32 out(100, 100, 0xFF000000);
    doc.Page->PaintTo(out, out.BoundsRect(), pptfNoPage);
    EXPECT_EQ(out.Pixel(75, 50), 0xFF000000u);
    EXPECT_EQ(out.Pixel(25, 50), 0xFF3366CCu);
    out.Clear(0xFF000000);
    doc.Page->PaintTo(out, out.BoundsRect(), pptfNoLayers);
    EXPECT_EQ(out.Pixel(25, 50), 0xFF00FF00u);
}

// A whole bitmap of the page's size gets the background painted straight into its pixels; a larger bitmap, or one
// with a clip rectangle, gets it drawn over: both must give the same page, and a clip must still keep pixels out.
TEST(PagePaint, PaintingIntoTheWholeBitmapMatchesPaintingIntoAPartOfOne)
{
    TDocument doc(120, 80);
    doc.Page->SetFillSolidColor(0xFF405060);
    doc.Page->SetContureEnable(true); // the contour replaces the background's pixels while it paints
    doc.AddLayer({10, 10, 70, 50});
    doc.AddLayer({50, 30, 110, 75})->SetAngle(15);
    const QSize size = doc.Page->GetThumbnailSize(0);
    ASSERT_FALSE(size.isEmpty());

    TBitmap32 whole(size.width(), size.height(), 0xFF000000);
    ASSERT_TRUE(doc.Page->PaintTo(whole, whole.BoundsRect()));
    TBitmap32 larger(size.width() + 20, size.height() + 10, 0xFF000000);
    const QRect inside(QPoint(20, 10), size);
    ASSERT_TRUE(doc.Page->PaintTo(larger, inside));
    EXPECT_EQ(larger.Image().copy(inside), whole.Image());
    EXPECT_EQ(larger.Pixel(5, 5), 0xFF000000u);

    TBitmap32 clipped(size.width(), size.height(), 0xFF000000);
    clipped.SetClipRect(QRect(0, 0, size.width() / 2, size.height()));
    ASSERT_TRUE(doc.Page->PaintTo(clipped, clipped.BoundsRect()));
    EXPECT_EQ(clipped.Pixel(size.width() - 1, 0), 0xFF000000u);
    EXPECT_EQ(clipped.Pixel(0, 0), whole.Pixel(0, 0));
}

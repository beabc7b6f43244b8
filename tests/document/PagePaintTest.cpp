#include "DocumentFixture.h"
#include "ProjectSamples.h"
#include "TGR32_SoftShadow.h"
#include "TThreadLoader.h"

#include <QTemporaryDir>

#include <algorithm>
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

namespace {

// The page painted by PaintToBands into bands of ARows rows, put together again.
QImage PaintInBands(TGR32_CorePage* APage, QSize ASize, int ARows, bool* AOk = nullptr)
{
    TBitmap32 whole(ASize.width(), ASize.height(), 0xFF000000);
    TBitmap32 band(ASize.width(), ARows, 0xFF00FF00);
    int next = 0;
    const bool ok = APage->PaintToBands(
        ASize, ARows,
        [&](int ATop) {
            EXPECT_EQ(ATop, next);
            return &band;
        },
        [&](int ATop, int ARowCount) {
            EXPECT_EQ(ARowCount, std::min(ARows, ASize.height() - ATop));
            for (int y = 0; y < ARowCount; ++y)
                std::copy_n(band.ScanLine(y), ASize.width(), whole.ScanLine(ATop + y));
            next = ATop + ARows;
            return true;
        });
    if (AOk)
        *AOk = ok;
    return whole.Image().copy();
}

QImage PaintWhole(TGR32_CorePage* APage, QSize ASize)
{
    TBitmap32 out(ASize.width(), ASize.height(), 0xFFFFFFFF);
    EXPECT_TRUE(APage->PaintTo(out, out.BoundsRect()));
    return out.Image().copy();
}

} // namespace

// Bands are painted with the layers moved up by the rows above them: every layer must land on the same pixels as in
// the whole page, whatever it is (photos with shadows and cuts, a turned photo, a frame, clipart, shape, text),
// wherever it starts (above the page, across band edges, on an odd row) and whatever the background is.
TEST(PagePaint, PaintingInBandsGivesThePixelsOfTheWholePaint)
{
    QTemporaryDir files;
    TDocument doc(400, 300);
    TGR32_CorePage* page = ProjectSamples::CollagePage(doc.Project, files.path(), QStringLiteral("Bands"));
    doc.Project.SetActivePage(page);
    auto* turned = ProjectSamples::AddPhoto(page, ProjectSamples::Photo(files.path(), QStringLiteral("t.jpg"), 4),
                                            {120, -30, 260, 61.5f});
    turned->SetAngle(17);
    turned->Shadow().SetEnable(true);
    turned->Shadow().SetLength(6);
    auto* low = ProjectSamples::AddPhoto(page, ProjectSamples::Photo(files.path(), QStringLiteral("l.jpg"), 6),
                                         {300, 233.5f, 420, 330});
    low->SetContureEnable(true);
    low->Shadow().SetEnable(true);
    const QSize own = page->GetThumbnailSize(0);
    ASSERT_FALSE(own.isEmpty());
    for (int background = 0; background < 3; ++background) {
        // The photos load on the loading pool in one of the cases, as they do for output.
        TThreadLoader::Instance().SetActive(background == 1);
        // A plain colour; a contour and frame over the layers (painted once, drawn band by band); a gradient.
        page->SetContureEnable(background == 1);
        page->SetFillType(background == 2 ? pftGradient : pftSolid);
        for (const QSize size : {own, QSize(own.width() * 3 / 2, own.height() * 3 / 2)}) {
            const QImage whole = PaintWhole(page, size);
            for (const int rows : {2, 16, 64, 1024}) {
                bool ok = false;
                const QImage banded = PaintInBands(page, size, rows, &ok);
                EXPECT_TRUE(ok);
                EXPECT_TRUE(banded == whole) << "background " << background << ", " << size.width() << " x "
                                             << size.height() << ", bands of " << rows;
            }
        }
    }
    TThreadLoader::Instance().SetActive(false);
}

TEST(PagePaint, BandsBuildEachLayerOnceAndStopWhenAskedOrOnAFailure)
{
    TDocument doc(200, 120);
    doc.Page->SetFillSolidColor(0xFF405060);
    TTestLayer* tall = doc.AddLayer({10, 5, 60, 115});
    TTestLayer* late = doc.AddLayer({80, 90, 150, 110});
    const QSize size = doc.Page->GetThumbnailSize(0);
    tall->Rebuilds = late->Rebuilds = 0;
    const QImage whole = PaintWhole(doc.Page, size);
    const int tallWhole = tall->Rebuilds, lateWhole = late->Rebuilds;
    tall->Rebuilds = late->Rebuilds = 0;
    // A layer freed after each band it crosses would be built again for the next (15 bands here).
    int kept = 0;
    TBitmap32 band(size.width(), 8);
    EXPECT_TRUE(doc.Page->PaintToBands(
        size, 8, [&](int) { return &band; },
        [&](int, int) {
            kept = std::max(kept, int(!tall->Bitmap().Empty()) + int(!late->Bitmap().Empty()));
            return true;
        }));
    EXPECT_EQ(tall->Rebuilds, tallWhole);
    EXPECT_EQ(late->Rebuilds, lateWhole);
    EXPECT_EQ(kept, 2);
    EXPECT_FALSE(doc.Page->PaintToMode());
    EXPECT_EQ(PaintInBands(doc.Page, size, 8), whole);

    // The consumer stops after the first band; then a layer fails: the page is left as it was both times.
    int bands = 0;
    EXPECT_FALSE(doc.Page->PaintToBands(
        size, 8, [&](int) { return &band; }, [&](int, int) { return ++bands < 1; }));
    EXPECT_EQ(bands, 1);
    EXPECT_FALSE(doc.Page->PaintToMode());
    late->Throw = true;
    EXPECT_FALSE(doc.Page->PaintToBands(
        size, 8, [&](int) { return &band; }, [&](int, int) { return true; }));
    EXPECT_TRUE(doc.Page->PaintError().contains(QStringLiteral("test layer failed")))
        << doc.Page->PaintError().toStdString();
    EXPECT_FALSE(doc.Page->PaintToMode());
    late->Throw = false;
    EXPECT_EQ(PaintInBands(doc.Page, size, 8), whole);
    // Asked on the window's thread with the render thread on, the bands are painted there, the page locked.
    doc.Project.RenderPagesInTread = true;
    bool locked = true;
    EXPECT_TRUE(doc.Page->PaintToBands(
        size, 8, [&](int) { return &band; },
        [&](int, int) {
            locked = locked && doc.Page->RenderLocked() && !doc.Project.IsOwnerThread();
            return true;
        }));
    EXPECT_TRUE(locked);
    EXPECT_FALSE(doc.Page->RenderLocked());
    EXPECT_EQ(PaintInBands(doc.Page, size, 8), whole);
    doc.Project.RenderPagesInTread = false;
    // Bands of an odd number of rows would move layers by half a pixel: refused.
    EXPECT_FALSE(doc.Page->PaintToBands(
        size, 7, [&](int) { return &band; }, [&](int, int) { return true; }));
}

/*
 * Tests the page exporter. PixelSize turns a page format and export options into an image size.
 * Export renders a list of pages to files, calls back before each page, and returns a status with
 * the page, file or render error it stopped on. The tests build documents with the TDocument
 * fixture, render real pages into a temporary folder, and read the images back with QImage to
 * check sizes and pixels. A failing render is checked on both the direct and the threaded path,
 * and the page's stored error must clear after a later paint succeeds.
 */
#include "DocumentFixture.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageExport.h"

#include <QImage>

namespace {

// Sets the four fields the size calculation reads, with SetQuality carrying the format's own
// resolution. It returns the same format object so a case can be built inline inside the PixelSize
// call.
TGR32_PageFormat& Format(TGR32_PageFormat& AFormat, TGR32_PageFormatUnits AUnits, float AW, float AH, float ADpi)
{
    AFormat.SetUnits(AUnits);
    AFormat.SetWidth(AW);
    AFormat.SetHeight(AH);
    AFormat.SetQuality(ADpi);
    return AFormat;
}

} // namespace

TEST(PageExport, PixelSizeFollowsTheDpiOrTheWidth)
{
    struct TCase {
        TGR32_PageFormatUnits Units;
        float W, H, FormatDpi;
        double Dpi;
        int Width;
        QSize Expected;
    } cases[] = {
        {pfuPx, 400, 300, 96, 0, 0, QSize(400, 300)},    // pixels stay pixels
        {pfuInch, 4, 3, 100, 0, 0, QSize(400, 300)},     // the format's own resolution
        {pfuInch, 4, 3, 100, 50, 0, QSize(200, 150)},    // --dpi
        {pfuInch, 4, 3, 100, 0, 1000, QSize(1000, 750)}, // --width keeps the proportions
        {pfuPx, 400, 300, 96, 0, 3, QSize(3, 2)},        // 2.25 rounds to 2
        {pfuPx, 4000, 1, 96, 0, 10, QSize(10, 1)},       // never below one pixel
        {pfuPx, 0, 300, 96, 0, 0, QSize()},              // no size
        {pfuPx, 0, 300, 96, 0, 100, QSize()},            // no size to keep the proportions of
    };
    // Each row gets a fresh format and fresh options, so no value carries over from one row into
    // the next; the streamed message identifies the failing row.
    for (const TCase& c : cases) {
        TGR32_PageFormat format;
        TGR32_ExportOptions options;
        // A Dpi or Width of zero leaves that option unset: with both zero, 4 x 3 inches at the
        // format's 100 dpi gives 400 x 300. With Width 3 on 400 x 300, the height scales to 3 *
        // 300 / 400 = 2.25 and the row expects 2.
        options.Dpi = c.Dpi;
        options.Width = c.Width;
        EXPECT_EQ(TGR32_PageExport::PixelSize(Format(format, c.Units, c.W, c.H, c.FormatDpi), options), c.Expected)
            << c.W << " x " << c.H << " dpi " << c.Dpi << " width " << c.Width;
    }
}

TEST(PageExport, WritesEachPageAndAsksBeforeEach)
{
    TDocument doc(200, 100);
    doc.Page->SetFillSolidColor(0xFF00FF00);
    // The layer covers x 0 to 100 of the 200 x 100 page, so pixel (50, 50) lies under it and (150,
    // 50) shows only the page fill.
    doc.AddLayer({0, 0, float(doc.Page->Width()) / 2, float(doc.Page->Height())}); // the left half
    // Pages of one project share the format of the project's pages: both are 200 x 100.
    TGR32_CorePage* second = doc.AddPage(200, 100);
    second->SetFillSolidColor(0xFFFF0000);
    QTemporaryDir dir;
    // File names use the page index, not the position in the export list, so page 1, exported
    // first, is written to p1.png.
    const auto name = [&dir](int APage) { return dir.filePath(QStringLiteral("p%1.png").arg(APage)); };
    QStringList asked;
    // Records each call as position/count #page widthxheight; returning true lets the export go
    // on.
    const auto onPage = [&asked](int ANumber, int ACount, int APage, QSize ASize) {
        asked << QStringLiteral("%1/%2 #%3 %4x%5")
                     .arg(ANumber)
                     .arg(ACount)
                     .arg(APage)
                     .arg(ASize.width())
                     .arg(ASize.height());
        return true;
    };
    const TGR32_PageExport::TResult result =
        TGR32_PageExport::Export(doc.Project.Pages(), {1, 0}, name, TGR32_ExportOptions(), onPage);
    EXPECT_EQ(result.Status, TGR32_PageExport::pesDone);
    EXPECT_EQ(asked, QStringList({QStringLiteral("0/2 #1 200x100"), QStringLiteral("1/2 #0 200x100")}));
    const QImage first(name(0)), other(name(1));
    ASSERT_EQ(first.size(), QSize(200, 100));
    EXPECT_EQ(first.pixel(150, 50), 0xFF00FF00u);
    EXPECT_EQ(first.pixel(50, 50), 0xFF3366CCu);
    ASSERT_EQ(other.size(), QSize(200, 100));
    EXPECT_EQ(other.pixel(10, 10), 0xFFFF0000u);
    // The page's caches are freed after its export.
    EXPECT_TRUE(doc.Page->BackgroundBitmap().Empty());
}

TEST(PageExport, StopsWhenAskedAndWhenAFileCannotBeWritten)
{
    TDocument doc(20, 10);
    doc.AddPage(20, 10);
    QTemporaryDir dir;
    int pages = 0;
    TGR32_PageExport::TResult result = TGR32_PageExport::Export(
        doc.Project.Pages(), {0, 1}, [&dir](int APage) { return dir.filePath(QStringLiteral("%1.png").arg(APage)); },
        TGR32_ExportOptions(), [&pages](int, int, int, QSize) { return ++pages < 2; });
    EXPECT_EQ(result.Status, TGR32_PageExport::pesCancelled);
    EXPECT_EQ(result.Page, 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("0.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("1.png"))));

    // A file stands where the folder would have to be.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // A plain file named blocker means no folder of that name can be made, so blocker/x.png cannot
    // be written; the result must name exactly that path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked = dir.filePath(QStringLiteral("blocker/x.png"));
    result = TGR32_PageExport::Export(
        doc.Project.Pages(), {0}, [&](int) { return blocked; }, TGR32_ExportOptions());
    EXPECT_EQ(result.Status, TGR32_PageExport::pesCannotWrite);
    EXPECT_EQ(result.File, blocked);
}

// A render that fails keeps its reason, with the layer it failed in, on the direct and the threaded path.
TEST(PageExport, AFailedPaintNamesTheLayerAndTheCause)
{
    // The same scenario runs once with RenderPagesInTread off and once with it on; the message
    // after each expectation says which path failed.
    for (bool threaded : {false, true}) {
        TDocument doc(200, 100);
        doc.AddLayer({0, 0, 20, 20});
        // This second added layer throws while rendering. The expected error numbers it as layer 2
        // and gives its caption and class name before the thrown cause.
        TTestLayer* layer = doc.AddLayer({10, 10, 90, 60});
        layer->SetCaption(QStringLiteral("Сломанный"));
        layer->Throw = true;
        doc.Project.RenderPagesInTread = threaded;
        QTemporaryDir dir;
        const TGR32_PageExport::TResult result = TGR32_PageExport::Export(
            doc.Project.Pages(), {0}, [&dir](int) { return dir.filePath(QStringLiteral("x.png")); },
            TGR32_ExportOptions());
        EXPECT_EQ(result.Status, TGR32_PageExport::pesPaintFailed) << threaded;
        EXPECT_EQ(result.Error,
                  QStringLiteral("layer 2 \"Сломанный\" (%1): test layer failed to render").arg(layer->ClassName()))
            << threaded;
        // The same text is kept on the page, and nothing is written for the failed page.
        EXPECT_EQ(doc.Page->PaintError(), result.Error);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.png"))));
        // A later paint that succeeds clears the reason.
        layer->Throw = false;
        // Painting straight into a bitmap with Throw cleared must return true and leave the page's
        // error text empty.
        TBitmap32 out(200, 100);
        EXPECT_TRUE(doc.Page->PaintTo(out, out.BoundsRect())) << threaded;
        EXPECT_TRUE(doc.Page->PaintError().isEmpty());
    }
}

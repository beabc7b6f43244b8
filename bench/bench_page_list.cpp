// The page list and the page previews behind it (offscreen widgets):
// - BM_PageListRefresh: the list brought in line after the last page moved to the front, every thumbnail's picture
//   taken anew (the worst tick of its timer), for 10 and 200 pages.
// - BM_PagePreviewStep: one step of the project's preview rendering, which runs on the window's thread between two
//   renders: the second of two A4 pages of twelve 12- to 24-megapixel photos drawn into its 96 x 136 thumbnail, with
//   a canvas of 1280 x 800. The page's photos are decoded once before timing (as after the first pass).
// Photos are made once into $PLIMSOR_BENCH_CACHE (or the user's cache folder) and kept.

#include "BenchPage.h"
#include "BenchWidgets.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_PageCollection.h"
#include "TWPagePreviewList.h"

#include <QImage>
#include <QListWidget>
#include <benchmark/benchmark.h>

namespace {

void BM_PageListRefresh(benchmark::State& AState)
{
    const int count = int(AState.range(0));
    TGR32_CoreProject project;
    for (int i = 0; i < count; ++i) {
        auto* page = new TGR32_CorePage(&project.Pages());
        page->PageFormat().SetWidth(400);
        page->PageFormat().SetHeight(300);
    }
    project.SetActivePage(project.Pages().Items(0));
    TWPagePreviewList list;
    list.resize(TWPagePreviewList::ShownWidth, 800);
    list.show();
    list.SetProjectSource([&project] { return &project; });
    list.Refresh(false);
    QImage picture(136, 102, QImage::Format_ARGB32);
    picture.fill(0xFF336699);
    for (auto _ : AState) {
        AState.PauseTiming();
        project.Pages().MovePageToNewIndex(count - 1, 0);
        for (int i = 0; i < count; ++i) {
            TGR32_Bitmap& preview = project.Pages().Items(i)->PreviewBitmap();
            preview.SetImage(picture);
            preview.SetName(QStringLiteral("Updated"));
        }
        AState.ResumeTiming();
        list.Refresh(false);
    }
    AState.counters["pages"] = count;
    if (list.List()->count() != count)
        AState.SkipWithError("the list lost pages");
}
BENCHMARK(BM_PageListRefresh)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PagePreviewStep(benchmark::State& AState)
{
    const QStringList photos = BenchPagePhotos(BenchCacheFolder() + QStringLiteral("/page"));
    TGR32_CoreProject project;
    project.SetCanvasSize(QSize(1280, 800));
    BenchPageMake(project, photos);
    TGR32_CorePage* second = BenchPageMake(project, photos);
    project.SetActivePage(project.Pages().Items(0));
    project.AdjustPageSize(-1);
    project.SetPreviewWidth(96);
    project.SetPreviewHeight(136);
    const auto step = [&] {
        second->PagePreviewNeeded = true;
        project.SetAllPagesPreviewNeeded(false);
        project.SetAllPagesPreviewNeeded(true);
        project.Pages().Items(0)->PagePreviewNeeded = false;
        project.RenderPagesPreview();
    };
    // The first pass decodes the photos; the steps after it are what the list's timer waits for.
    project.DoRenderBuffer();
    step();
    for (auto _ : AState)
        step();
    if (second->PreviewBitmap().Image().size() != QSize(96, 136))
        AState.SkipWithError("no preview rendered");
}
BENCHMARK(BM_PagePreviewStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}

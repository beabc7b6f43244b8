// The crop and filter settings dialogs on a 24-megapixel JPEG photo (6000 x 4000) of a photo slot on an A4 page
// (offscreen windows):
// - BM_CropDialogOpen: the crop dialog prepared on the photo and its view painted once (the page of the private view
//   is the photo decoded at the view's size).
// - BM_FilterGallery: the filter settings dialog of a gamma filter with 20 presets opened on the photo; the time
//   until the dialog is ready (the part that holds the window), then the counters "first_ms" (the first thumbnail
//   shown), "all_ms" (all 20 shown) and "longest_hold_ms" (the longest time the window's event loop was held while
//   the thumbnails were drawn).

#include "BenchPage.h"
#include "BenchWidgets.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GammaFilter.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TWCropLayer.h"
#include "TWFilterProperty.h"
#include "TZelFilterSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <benchmark/benchmark.h>

namespace {

QString Photo24()
{
    // The third of the page photos is the 6000 x 4000 one.
    return BenchPagePhotos(BenchCacheFolder() + QStringLiteral("/page")).at(2);
}

// A main view whose page holds one photo slot of the photo.
struct TMain {
    TGR32_ZelProjectView View;
    TGR32_PictureLayer* Layer = nullptr;

    TMain()
    {
        TGR32_CoreProject& project = View.Project();
        project.SetActivePage(BenchA4Page(project));
        TGR32_CorePage* page = project.ActivePage();
        Layer = new TGR32_PictureLayer(&page->Layers());
        Layer->Picture().SetName(Photo24());
        const QSize size = page->GetSize();
        Layer->SetLocation({size.width() * 0.1f, size.height() * 0.1f, size.width() * 0.9f, size.height() * 0.6f});
        View.resize(1000, 700);
        View.show();
    }
};

void BM_CropDialogOpen(benchmark::State& AState)
{
    TMain main;
    for (auto _ : AState) {
        TWCropLayer dialog(main.View);
        dialog.resize(800, 600);
        dialog.show();
        if (!dialog.Begin(main.Layer)) {
            AState.SkipWithError("the crop dialog did not open");
            break;
        }
        dialog.CropView().viewport()->repaint();
        dialog.Finish(false);
    }
}
BENCHMARK(BM_CropDialogOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FilterGallery(benchmark::State& AState)
{
    // Twenty gamma presets in the user's folder (the installation's are left out of this run).
    QTemporaryDir user;
    TManagerFolder& folders = TManagerFolder::Global();
    const QStringList oldBase = folders.BaseFolder(), oldUser = folders.AdvanceFolder();
    folders.SetBaseFolder({});
    folders.SetAdvanceFolder({user.path()});
    QDir().mkpath(ZelFilterSettings::UserFolder());
    {
        TGR32_FilterCollection presets;
        for (int i = 0; i < 20; ++i) {
            auto* gamma = static_cast<TGR32_GammaFilter*>(
                TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_GammaFilter"), &presets));
            gamma->SetCaption(QStringLiteral("Preset %1").arg(i + 1));
            gamma->SetGamma(0.5f + 0.1f * float(i));
        }
        presets.SaveSon(ZelFilterSettings::PresetFile(ZelFilterSettings::UserFolder(),
                                                      QStringLiteral("TGR32_GammaFilter")));
    }
    TMain main;
    TGR32_CoreFilter* filter = TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_GammaFilter"), &main.Layer->Filters());

    double first = 0, all = 0, hold = 0;
    for (auto _ : AState) {
        QElapsedTimer clock;
        clock.start();
        TWFilterProperty dialog;
        dialog.show();
        dialog.Begin(filter, main.Layer->Picture().Name());
        AState.PauseTiming();
        // The thumbnails arrive through the event loop; how long each turn of it takes is how long the window is
        // held.
        const int count = dialog.Gallery()->count();
        double firstMs = 0, longest = 0;
        qint64 last = clock.elapsed();
        while (!dialog.ThumbnailsDone() && clock.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const qint64 now = clock.elapsed();
            longest = std::max(longest, double(now - last));
            last = now;
            if (firstMs == 0 && dialog.ThumbnailsLeft() < count)
                firstMs = double(now);
        }
        all += double(clock.elapsed());
        first += firstMs;
        hold = std::max(hold, longest);
        if (qEnvironmentVariableIsSet("PLIMSOR_BENCH_VERBOSE"))
            fprintf(stderr, "gallery: first %.0f ms, all %lld ms, longest hold %.0f ms\n", firstMs,
                    (long long)clock.elapsed(), longest);
        dialog.Finish(false);
        AState.ResumeTiming();
    }
    AState.counters["all_ms"] = benchmark::Counter(all, benchmark::Counter::kAvgIterations);
    AState.counters["first_ms"] = benchmark::Counter(first, benchmark::Counter::kAvgIterations);
    AState.counters["longest_hold_ms"] = hold;
    folders.SetBaseFolder(oldBase);
    folders.SetAdvanceFolder(oldUser);
}
BENCHMARK(BM_FilterGallery)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}

// The picture property dialog's live preview: one change of its opacity, rotation or contour control to the finished
// repaint of the editing area, on a 24-megapixel photo (6000 x 4000) filling an A4 page at 300 dpi (offscreen main
// window 1280 x 800, the page shown at its design size). The dialog's tick is run at once instead of after the
// debounce. The target is 50 ms for each.
// The photo is made once into $PLIMSOR_BENCH_CACHE (or the user's cache folder) and kept.

#include "BenchPhoto.h"
#include "BenchWidgets.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TWPictureProperty.h"
#include "TWPlimsorMain.h"
#include "TZelImageCodec.h"
#include "TZelMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSlider>

#include <memory>

namespace {

QString Photo()
{
    const QDir folder(BenchCacheFolder() + QStringLiteral("/picture-property"));
    QDir().mkpath(folder.path());
    const QString file = folder.filePath(QStringLiteral("photo24mp.jpg"));
    if (!QFileInfo::exists(file)) {
        const TBitmap32 photo = MakePhoto(6000, 4000);
        TZelImageCodec::Encode(photo.Image(), false, file, TZelJpegProps{90, 0, true});
    }
    return file;
}

struct TSetup {
    TSetup()
    {
        TZelMessageBox::Answerer() = [](const TZelMessageBox::TRequest&) { return TZelMessageBox::idNo; };
        Main = std::make_unique<TWPlimsorMain>();
        Main->resize(1280, 800);
        Main->show();
        BenchSettle(300);
        Main->DoCreateProject(ptNormal);
        TGR32_PageFormat& format = Main->Project().ActivePage()->PageFormat();
        format.SetUnits(pfuMm);
        format.SetWidth(297);
        format.SetHeight(210);
        format.SetQuality(300);
        Main->ZoomFit();
        BenchSettle(300);
        Main->AddPhotos({Photo()});
        Main->ProjectView().RebuildNow();
        BenchSettle(500);
        TGR32_CorePage& page = *Main->Project().ActivePage();
        Layer = dynamic_cast<TGR32_PictureLayer*>(page.Layers().Items(page.Layers().Count() - 1));
        Layer->SetLocation({0, 0, float(page.Width()), float(page.Height())});
        Main->ProjectView().viewport()->repaint();
        BenchSettle(300);
        Dialog = std::make_unique<TWPictureProperty>(Main->Project(), Main.get());
        Dialog->BeginShow(*Layer, ppapDefault);
    }
    // One live change: the control moves, the tick applies it and draws the page, the view repaints.
    void Step(QSlider* ABar, int AValue)
    {
        ABar->setValue(AValue);
        Dialog->TickNow();
        Main->ProjectView().viewport()->repaint();
    }
    std::unique_ptr<TWPlimsorMain> Main;
    TGR32_PictureLayer* Layer = nullptr;
    std::unique_ptr<TWPictureProperty> Dialog;
};

// Made on first use and never destroyed: it must not outlive the application object at exit.
TSetup& Setup()
{
    static TSetup* setup = new TSetup;
    return *setup;
}

void Live(benchmark::State& AState, int ACode, int AFrom, int ATo)
{
    TSetup& setup = Setup();
    if (ACode == TWPictureProperty::pcContourWidth) {
        setup.Dialog->Check(TWPictureProperty::pcContour)->setChecked(true);
        setup.Dialog->FlushPending();
    }
    QSlider* bar = setup.Dialog->Slider(ACode);
    int i = 0;
    for (auto _ : AState)
        setup.Step(bar, (i++ % 2) ? AFrom : ATo);
    if (setup.Dialog->Layer() != setup.Layer)
        AState.SkipWithError("the dialog lost its layer");
}

void BM_LiveOpacity(benchmark::State& AState)
{
    Live(AState, TWPictureProperty::pcAlpha, 255, 128);
}
BENCHMARK(BM_LiveOpacity)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LiveRotation(benchmark::State& AState)
{
    Live(AState, TWPictureProperty::pcAngleBar, 10, 40);
}
BENCHMARK(BM_LiveRotation)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LiveContour(benchmark::State& AState)
{
    Live(AState, TWPictureProperty::pcContourWidth, 5, 20);
}
BENCHMARK(BM_LiveContour)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}

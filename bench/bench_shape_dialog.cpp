// The shape property dialog's live update as the user meets it (offscreen windows): a 24-megapixel photo and a large
// shape with contour and soft shadow on an A4 page at 300 dpi, fitted into a 1280 x 800 view. One iteration is the
// end of the pause after the opacity bar moved: the change applied to the shape layer and the page repainted at
// screen size; then the same for the contour width, which rebuilds the shape's picture.

#include "BenchPage.h"
#include "BenchWidgets.h"
#include "TGR32_CorePage.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_ZelProjectView.h"
#include "TWLayerMainTab.h"
#include "TWShapeProperty.h"
#include "TWShapeTabs.h"

#include <QImageReader>
#include <QSlider>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

struct TShapeDialog {
    TGR32_ZelProjectView View;
    TGR32_ShapeLayer* Shape = nullptr;
    std::unique_ptr<TWShapeProperty> Dialog;
    qint64 PhotoPixels = 0;

    TShapeDialog()
    {
        View.resize(1280, 800);
        View.show();
        QStringList photos = BenchPagePhotos(BenchCacheFolder() + QStringLiteral("/page"));
        // The largest photo (24 megapixels) alone, filling the page's slot.
        const auto pixels = [](const QString& AFile) {
            const QSize size = QImageReader(AFile).size();
            return qint64(size.width()) * size.height();
        };
        std::sort(photos.begin(), photos.end(),
                  [&](const QString& A, const QString& B) { return pixels(A) > pixels(B); });
        PhotoPixels = pixels(photos.first());
        TGR32_CorePage* page = BenchPageMake(View.Project(), {photos.first()});
        const float w = float(page->Width()), h = float(page->Height());
        Shape = new TGR32_ShapeLayer(&page->Layers());
        Shape->SetLocation({w * 0.1f, h * 0.3f, w * 0.9f, h * 0.8f});
        Shape->LayerShape().CreateBuilder(QStringLiteral("TGR32_StarShape"));
        Shape->Shadow().SetEnable(true);
        View.SetZoomFit();
        BenchSettle(300);
        View.viewport()->repaint();
        Dialog = std::make_unique<TWShapeProperty>(View.Project());
        Dialog->BeginShow(*Shape);
    }
    ~TShapeDialog() { Dialog->Finish(false); }
};

void Run(benchmark::State& AState, QSlider* (*ABar)(TShapeDialog&), int ALow, int AHigh)
{
    TShapeDialog d;
    QSlider* bar = ABar(d);
    bool high = false;
    for (auto _ : AState) {
        high = !high;
        bar->setValue(high ? AHigh : ALow);
        d.Dialog->TickNow();
        d.View.viewport()->repaint();
    }
    AState.counters["delay_ms"] = TWShapeProperty::DelayMs;
    AState.counters["photo_mpix"] = double(d.PhotoPixels) / 1e6;
}

void BM_ShapeDialogOpacityUpdate(benchmark::State& AState)
{
    Run(
        AState, [](TShapeDialog& D) { return D.Dialog->MainTab().AlphaBar(); }, 120, 200);
}
BENCHMARK(BM_ShapeDialogOpacityUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShapeDialogContourUpdate(benchmark::State& AState)
{
    Run(
        AState, [](TShapeDialog& D) { return D.Dialog->ShapeTabs().ContureWidthBar(); }, 5, 30);
}
BENCHMARK(BM_ShapeDialogContourUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}

// Styled text at poster size: three lines at a 2000-pixel font height with a gradient fill, a contour and a soft
// shadow, rebuilt into a picture of its own as a text layer does (outlines, fill pattern, contour, fill, shadow),
// and the measuring alone (shaping is cached, so this is the scale, skew and box work of every layout pass).
#include "TBitmap32.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextFonts.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

void MakePoster(TGR32_Text& AText)
{
    AText.SetFontName(QStringLiteral("Liberation Sans"));
    AText.SetFontHeight(2000);
    AText.SetText(QStringLiteral("Happy\nBirthday\nАнна!"));
    AText.SetFillMode(tfmGradient);
    AText.SetContureEnable(true);
    TGR32_SoftShadow* shadow = AText.CreateShadow();
    shadow->SetEnable(true);
    shadow->SetLength(0.5f);
    shadow->SetSmooth(2);
}

void BM_TextRebuild3Lines2000px(benchmark::State& AState)
{
    TGR32_Text text;
    MakePoster(text);
    TBitmap32 image;
    for (auto _ : AState) {
        text.DrawImage(image, true);
        benchmark::DoNotOptimize(image.Bits());
    }
    AState.counters["pixels"] = double(image.Width()) * image.Height();
}
BENCHMARK(BM_TextRebuild3Lines2000px)->Unit(benchmark::kMillisecond);

void BM_TextMeasure3Lines2000px(benchmark::State& AState)
{
    TGR32_Text text;
    MakePoster(text);
    for (auto _ : AState) {
        float w = 0, h = 0;
        text.CallSize(w, h, true);
        benchmark::DoNotOptimize(w + h);
    }
}
BENCHMARK(BM_TextMeasure3Lines2000px)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TGR32_TextFonts::RegisterDataFonts(QStringLiteral(PLIMSOR_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

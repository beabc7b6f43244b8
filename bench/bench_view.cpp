// The project view as the user meets it (offscreen windows, real Qt events):
// - BM_ViewDragMoveToRepaint: one photo layer dragged on an A4 300-dpi page of 30 layers (photos, texts, cliparts)
//   fitted to a 1280 x 800 view: one iteration is one mouse move sent to the view and the finished repaint.
// - BM_ViewMoveLayerRepaint: the same page, the layer moved through its setter instead of the mouse (the render and
//   paint alone, whatever the surface does).
// - BM_ViewOpenFortyPages: a 40-page project of 12- to 24-megapixel JPEG photos opened in a fresh view until its
//   first page is painted, every photo of it decoded for the screen.
// Photos are made once into $PLIMSOR_BENCH_CACHE (or the user's cache folder) and kept.

#include "BenchPage.h"
#include "BenchWidgets.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_Text.h"
#include "TGR32_TextFonts.h"
#include "TGR32_TextLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TGR32_ZelSurface.h"
#include "TManagerFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace {

// A transparent sticker: a clipart picture.
QString ClipartFile()
{
    const QString name = BenchCacheFolder() + QStringLiteral("/view/sticker.png");
    if (!QFileInfo::exists(name)) {
        QDir().mkpath(QFileInfo(name).path());
        QImage image(600, 600, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(224, 64, 128));
        p.setPen(QPen(QColor(255, 255, 255), 12));
        p.drawEllipse(QRectF(40, 40, 520, 520));
        p.end();
        image.save(name);
    }
    return name;
}

// The page of the drag: 24 photo slots from BenchPageMake, then three texts and three cliparts over them.
TGR32_CorePage* ThirtyLayerPage(TGR32_CoreProject& AProject)
{
    const QStringList photos = BenchPagePhotos(BenchCacheFolder() + QStringLiteral("/page"));
    QStringList places;
    for (int i = 0; i < 24; ++i)
        places << photos[i % photos.size()];
    TGR32_CorePage* page = BenchPageMake(AProject, places);
    const float w = float(page->Width()), h = float(page->Height());
    for (int i = 0; i < 3; ++i) {
        auto* text = new TGR32_TextLayer(&page->Layers());
        text->SetLocation({w * 0.1f, h * (0.2f + 0.25f * i), w * 0.9f, h * (0.27f + 0.25f * i)});
        text->Text().SetFontName(QStringLiteral("Arial"));
        text->Text().SetText(QStringLiteral("Summer %1").arg(2024 + i));
        text->Text().SetFillMode(tfmSolid);
        text->Text().SetFillSolid(0xFFFFFFFF);
        text->Text().SetContureEnable(true);
        text->Text().SetContureColor(0xFF203050);
        auto* clipart = new TGR32_ClipartLayer(&page->Layers());
        const float x = w * (0.15f + 0.3f * i), y = h * 0.45f;
        clipart->SetLocation({x, y, x + w * 0.12f, y + w * 0.12f});
        clipart->Picture().SetName(ClipartFile());
    }
    return page;
}

void SendMouse(QWidget* AWidget, QEvent::Type AType, QPointF APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
{
    QMouseEvent event(AType, APos, AWidget->mapToGlobal(APos), AButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &event);
}

struct TDragView {
    TGR32_ZelProjectView View;
    TGR32_CorePage* Page = nullptr;
    TGR32_CoreLayer* Layer = nullptr;
    QPointF Centre;

    TDragView()
    {
        View.resize(1280, 800);
        View.show();
        Page = ThirtyLayerPage(View.Project());
        View.SetZoomFit();
        BenchSettle(300);
        View.viewport()->repaint(); // every layer renders its picture once
        Layer = Page->Layers().Items(7);
        const TFloatRect r = Layer->Location();
        const TFloatPoint scale = View.Project().Scale(), shift = View.Project().Shift();
        // A quarter in from the left, a third down: on the photo, off its centre where the handle that slides the
        // photo inside its frame sits.
        Centre = QPointF((r.Left * 0.75f + r.Right * 0.25f) * scale.X + shift.X,
                         (r.Top * 0.67f + r.Bottom * 0.33f) * scale.Y + shift.Y);
    }
};

void BM_ViewDragMoveToRepaint(benchmark::State& AState)
{
    TDragView d;
    QWidget* port = d.View.viewport();
    // Select the layer, then press on it and move back and forth.
    SendMouse(port, QEvent::MouseButtonPress, d.Centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, d.Centre, Qt::LeftButton, Qt::NoButton);
    BenchSettle(50);
    // The layer the click selected (a text or clipart may lie over the photo's centre).
    if (!d.Page->ActiveLayer()) {
        AState.SkipWithError("the click selected nothing");
        return;
    }
    d.Layer = d.Page->ActiveLayer();
    const int frames = d.View.Project().RenderedFrame();
    SendMouse(port, QEvent::MouseButtonPress, d.Centre, Qt::LeftButton, Qt::LeftButton);
    const TFloatRect start = d.Layer->Location();
    int step = 0;
    for (auto _ : AState) {
        ++step;
        const QPointF pos = d.Centre + QPointF((step % 2) ? 12 + step % 7 : -(step % 5), step % 3);
        SendMouse(port, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
        port->repaint();
    }
    const bool moved = d.Layer->Location().Left != start.Left || d.Layer->Location().Top != start.Top;
    SendMouse(port, QEvent::MouseButtonRelease, d.Centre, Qt::LeftButton, Qt::NoButton);
    AState.counters["layers"] = d.Page->Layers().Count();
    AState.counters["moved"] = moved ? 1 : 0;
    AState.counters["renders"] =
        benchmark::Counter(d.View.Project().RenderedFrame() - frames, benchmark::Counter::kAvgIterations);
    AState.counters["layer"] = d.Page->Layers().IndexOf(d.Layer);
    AState.counters["zoom"] = d.View.Zoom();
}
BENCHMARK(BM_ViewDragMoveToRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ViewMoveLayerRepaint(benchmark::State& AState)
{
    TDragView d;
    const int frames = d.View.Project().RenderedFrame();
    float step = 3;
    for (auto _ : AState) {
        const TFloatRect r = d.Layer->Location();
        d.View.Project().BeginUpdate();
        d.Layer->SetLocation({r.Left + step, r.Top, r.Right + step, r.Bottom});
        d.View.Project().EndUpdate(true);
        step = -step;
        d.View.viewport()->repaint();
    }
    AState.counters["layers"] = d.Page->Layers().Count();
    AState.counters["renders"] =
        benchmark::Counter(d.View.Project().RenderedFrame() - frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewMoveLayerRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A whole short gesture: press, one move, release and the repaint that follows, which rebuilds the dragged layer at
// full quality on the window's thread. Its time beside the drag's per-move time shows what the release costs.
void BM_ViewReleaseRepaint(benchmark::State& AState)
{
    TDragView d;
    QWidget* port = d.View.viewport();
    SendMouse(port, QEvent::MouseButtonPress, d.Centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, d.Centre, Qt::LeftButton, Qt::NoButton);
    BenchSettle(50);
    int step = 0;
    for (auto _ : AState) {
        const QPointF to = d.Centre + QPointF((++step % 2) ? 9 : -9, 0);
        SendMouse(port, QEvent::MouseButtonPress, d.Centre, Qt::LeftButton, Qt::LeftButton);
        SendMouse(port, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        port->repaint();
        d.Centre = to;
    }
}
BENCHMARK(BM_ViewReleaseRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A 40-page A4 project, four photos a page (the twelve photos again and again, each page its own order).
QString FortyPageProject()
{
    const QString name = BenchCacheFolder() + QStringLiteral("/view/forty-pages.zpj");
    if (QFileInfo::exists(name))
        return name;
    const QStringList photos = BenchPagePhotos(BenchCacheFolder() + QStringLiteral("/page"));
    TGR32_CoreProject project;
    for (int p = 0; p < 40; ++p) {
        QStringList four;
        for (int k = 0; k < 4; ++k)
            four << photos[(p * 5 + k * 7) % photos.size()];
        TGR32_CorePage* page = BenchPageMake(project, four);
        page->SetCaption(QStringLiteral("Page %1").arg(p + 1));
    }
    project.SetActivePage(project.Pages().Items(0));
    QDir().mkpath(QFileInfo(name).path());
    if (!project.Save(name))
        return {};
    return name;
}

void BM_ViewOpenFortyPages(benchmark::State& AState)
{
    const QString file = FortyPageProject();
    if (file.isEmpty()) {
        AState.SkipWithError("cannot write the 40-page project");
        return;
    }
    int pages = 0;
    double firstPaint = 0; // milliseconds on the window's thread
    for (auto _ : AState) {
        AState.PauseTiming();
        auto view = std::make_unique<TGR32_ZelProjectView>();
        view->resize(1280, 800);
        view->show();
        BenchSettle(20);
        AState.ResumeTiming();
        if (!view->OpenProject(file)) {
            AState.SkipWithError("the project did not open");
            return;
        }
        QElapsedTimer paint;
        paint.start();
        view->viewport()->repaint();
        firstPaint += paint.nsecsElapsed() / 1e6;
        AState.PauseTiming();
        pages = view->Project().Pages().Count();
        view.reset();
        AState.ResumeTiming();
    }
    AState.counters["pages"] = pages;
    AState.counters["first_paint_ms"] = benchmark::Counter(firstPaint, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewOpenFortyPages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}

// The collage dialog's preview as the user meets it (offscreen windows): the time from a changed setting to the
// finished repaint of the preview at screen size (the view 640 x 480, an A4 page fitted into it), with twelve 12- to
// 24-megapixel JPEG photos.
// - BM_CollageGridSettingChange: the grid settings page, the column count changed: a new layout of empty places.
// - BM_CollageGridBorderChange: the border page, the border width changed: put on the existing photo layers.
// - BM_CollageMaskSettingChange: the mask page (the heart), the angle changed: a new layout of about 120 photo
//   layers, each showing one of the twelve photos.
// Each iteration calls the layout at once (as the end of the pause after a change does) and repaints; the pause
// itself (TWWizardGenerateCollage::PreviewDelayMs) is added in the counter "with_pause_ms".

#include "BenchPage.h"
#include "BenchWidgets.h"
#include "TCollageThumbnails.h"
#include "TGR32_ZelProjectView.h"
#include "TWCollagePhotoList.h"
#include "TWWizardGenerateCollage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The dialog on an A4 page, walked to APage of AKind with the twelve photos, its preview painted once (every photo
// decoded for the screen once).
struct TDialog {
    QTemporaryDir Folder;
    TGR32_CoreProject Project;
    std::unique_ptr<QSettings> Settings;
    std::unique_ptr<TWWizardGenerateCollage> Dialog;

    TDialog(TWizardGenerateCollageType AKind, TWWizardGenerateCollage::TPage APage)
    {
        Project.SetActivePage(BenchA4Page(Project));
        Settings = std::make_unique<QSettings>(Folder.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        Dialog = std::make_unique<TWWizardGenerateCollage>(Project, *Settings);
        Dialog->PreviewView()->setFixedSize(640, 480);
        Dialog->show();
        Dialog->SetTypes(AKind);
        Dialog->Next();
        QListWidget* templates = Dialog->TemplateList();
        for (int i = 0; i < templates->count(); ++i)
            if (templates->item(i)->text() == (AKind == wgcGrid ? QStringLiteral("Grid 4x4") : QStringLiteral("Heart")))
                templates->setCurrentRow(i);
        Dialog->Next();
        if (APage == TWWizardGenerateCollage::wpGrid) {
            Ready();
            return;
        }
        if (Dialog->CurrentPage() == TWWizardGenerateCollage::wpGrid)
            Dialog->Next();
        Dialog->PhotoList()->AddFiles(BenchPagePhotos(BenchCacheFolder() + QStringLiteral("/page")));
        Dialog->PhotoList()->Thumbnails().WaitForDone(120000);
        Dialog->Next();
        Ready();
    }
    void Ready()
    {
        BenchSettle(300);
        Dialog->PreviewView()->viewport()->repaint();
    }
    void Repaint() { Dialog->PreviewView()->viewport()->repaint(); }
};

void Report(benchmark::State& AState, const TDialog& AD)
{
    AState.counters["layers"] = AD.Dialog->PreviewCount();
    AState.counters["with_pause_ms"] = benchmark::Counter(
        TWWizardGenerateCollage::PreviewDelayMs * double(AState.iterations()), benchmark::Counter::kAvgIterations);
}

void BM_CollageGridSettingChange(benchmark::State& AState)
{
    TDialog d(wgcGrid, TWWizardGenerateCollage::wpGrid);
    int step = 0;
    for (auto _ : AState) {
        d.Dialog->ColumnsSpin()->setValue(++step % 2 ? 5 : 4);
        d.Dialog->RegeneratePreview();
        d.Repaint();
    }
    Report(AState, d);
}
BENCHMARK(BM_CollageGridSettingChange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CollageGridBorderChange(benchmark::State& AState)
{
    TDialog d(wgcGrid, TWWizardGenerateCollage::wpEffect);
    int step = 0;
    for (auto _ : AState) {
        d.Dialog->ContureTrack()->setValue(++step % 2 ? 3 : 8);
        d.Repaint();
    }
    Report(AState, d);
}
BENCHMARK(BM_CollageGridBorderChange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CollageMaskSettingChange(benchmark::State& AState)
{
    TDialog d(wgcMask, TWWizardGenerateCollage::wpMask);
    int step = 0;
    for (auto _ : AState) {
        d.Dialog->AngleTrack()->setValue(++step % 2 ? 20 : 10);
        d.Dialog->RegeneratePreview();
        d.Repaint();
    }
    Report(AState, d);
}
BENCHMARK(BM_CollageMaskSettingChange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return BenchWidgetsMain(argc, argv);
}

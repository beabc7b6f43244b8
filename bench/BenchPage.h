#pragma once

// The sample of the page benchmarks: an A4 page at 300 dpi (2480 x 3508 for output) holding a grid of photo slots
// with soft shadows and a white contour, and the photos that fill them.

#include "BenchPhoto.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_SoftShadow.h"

#include <QDir>
#include <QString>
#include <QStringList>

// Twelve photos of 12, 16 and 24 megapixels, landscape and portrait, written once as JPEG (quality 90) into
// AFolder. Returns their paths.
inline QStringList BenchPagePhotos(const QString& AFolder)
{
    static const QSize sizes[] = {{4000, 3000}, {4896, 3264}, {6000, 4000}};
    QDir().mkpath(AFolder);
    QStringList photos;
    for (int i = 0; i < 12; ++i) {
        QSize size = sizes[i % 3];
        if (i % 4 == 1)
            size.transpose();
        const QString name =
            QDir(AFolder).filePath(QStringLiteral("photo%1-%2x%3.jpg").arg(i).arg(size.width()).arg(size.height()));
        if (!QFileInfo(name).isFile() || QFileInfo(name).size() == 0) {
            TGR32_Bitmap photo;
            TBitmap32 pixels = MakePhoto(size.width(), size.height());
            photo.Assign(pixels);
            TGR32_ImageEnSaveProp prop;
            prop.JPEG.Compress = 90;
            photo.SaveImageEn(name, &prop);
        }
        photos << name;
    }
    return photos;
}

// A new empty A4 portrait page at 300 dpi (2480 x 3508 pixels for output) at the end of AProject.
inline TGR32_CorePage* BenchA4Page(TGR32_CoreProject& AProject)
{
    auto* page = new TGR32_CorePage(&AProject.Pages());
    TGR32_HistoryPause pause(&AProject.History());
    TGR32_PageFormat& format = page->PageFormat();
    format.SetUnits(pfuMm);
    format.SetWidth(297);
    format.SetHeight(210);
    format.SetQuality(300);
    format.SetOrientation(pfoPortrait);
    return page;
}

// The A4 page with one slot per photo in a grid of 3 columns (margins and gaps of 1/40 of the page width).
inline TGR32_CorePage* BenchPageMake(TGR32_CoreProject& AProject, const QStringList& APhotos)
{
    auto* page = BenchA4Page(AProject);
    AProject.SetActivePage(page);
    page->SetFillSolidColor(0xFFF4EFE6);
    const int columns = 3, rows = (int(APhotos.size()) + columns - 1) / columns;
    const float w = float(page->Width()), h = float(page->Height());
    const float gap = w / 40;
    const float slotW = (w - gap * (columns + 1)) / columns, slotH = (h - gap * (rows + 1)) / rows;
    for (int i = 0; i < APhotos.size(); ++i) {
        auto* layer = new TGR32_PictureLayer(&page->Layers());
        const float x = gap + (i % columns) * (slotW + gap), y = gap + (i / columns) * (slotH + gap);
        layer->SetLocation({x, y, x + slotW, y + slotH});
        layer->Picture().SetName(APhotos[i]);
        layer->SetContureEnable(true);
        layer->Shadow().SetEnable(true);
        layer->Shadow().SetLength(2);
        layer->Shadow().SetSmooth(8);
        layer->Shadow().SetColor(0x80000000);
    }
    return page;
}

#pragma once

// Small sample projects made by the program's own code: the container tests use them, and the sample files in
// tests/data/projects/ (used by the end-to-end tests of plimsor-cli) are written from them by
// ProjectSamples.WriteSampleFiles (run test_document with PLIMSOR_UPDATE_SAMPLES=1, see tests/data/projects/README.md).

#include "TGR32_Bitmap.h"
#include "TGR32_ClipartLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_MultiShape.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_Text.h"
#include "TGR32_TextFonts.h"
#include "TGR32_TextLayer.h"

#include <QDir>
#include <QString>

#include <functional>

namespace ProjectSamples {

// A picture file drawn pixel by pixel into AFolder (any format TGR32_Bitmap writes, by extension).
inline QString Picture(const QString& AFolder, const QString& AName, int AW, int AH,
                       const std::function<TColor32(int, int)>& AColor, bool AAlpha = false)
{
    TGR32_Bitmap bitmap;
    bitmap.SetSize(AW, AH);
    bitmap.SetHasAlphaChannel(AAlpha);
    for (int y = 0; y < AH; ++y)
        for (int x = 0; x < AW; ++x)
            bitmap.SetPixel(x, y, AColor(x, y));
    const QString path = QDir(AFolder).filePath(AName);
    bitmap.SaveImageEn(path);
    return path;
}

// A smooth photo whose colours tell where in it a pixel is; ASeed shifts the colours.
inline QString Photo(const QString& AFolder, const QString& AName, int ASeed, int AW = 160, int AH = 120)
{
    return Picture(AFolder, AName, AW, AH, [=](int x, int y) {
        const int r = (x * 255 / AW + ASeed * 40) & 0xFF, g = (y * 255 / AH + ASeed * 70) & 0xFF;
        const int b = ((x + y) * 255 / (AW + AH) + ASeed * 90) & 0xFF;
        return TColor32(0xFF000000u | (r << 16) | (g << 8) | b);
    });
}

inline QString OvalMask(const QString& AFolder, const QString& AName)
{
    return Picture(AFolder, AName, 64, 64, [](int x, int y) {
        const double dx = (x + 0.5 - 32) / 32, dy = (y + 0.5 - 32) / 32;
        return dx * dx + dy * dy <= 1 ? 0xFFFFFFFFu : 0xFF000000u;
    });
}

inline QString FrameTile(const QString& AFolder, const QString& AName)
{
    return Picture(AFolder, AName, 32, 32,
                   [](int, int y) { return y < 10 ? 0xFF5A3A1Au : (y < 20 ? 0xFFC8A060u : 0xFF7A5A30u); });
}

// A transparent picture with an opaque diamond: clipart.
inline QString Clipart(const QString& AFolder, const QString& AName)
{
    return Picture(
        AFolder, AName, 64, 64,
        [](int x, int y) { return std::abs(x - 32) + std::abs(y - 32) < 28 ? 0xFFE04080u : 0x00000000u; }, true);
}

inline TGR32_CorePage* AddPage(TGR32_CoreProject& AProject, const QString& ACaption, int AW, int AH, TColor32 AFill)
{
    auto* page = new TGR32_CorePage(&AProject.Pages());
    TGR32_HistoryPause pause(&AProject.History());
    page->PageFormat().SetUnits(pfuPx);
    page->PageFormat().SetWidth(float(AW));
    page->PageFormat().SetHeight(float(AH));
    page->PageFormat().SetQuality(96);
    page->SetCaption(ACaption);
    page->SetFillSolidColor(AFill);
    if (!AProject.ActivePage())
        AProject.SetActivePage(page);
    else
        page->ResizeLayers();
    return page;
}

// A rectangle given on a 400 x 300 page, in the page's current pixels (a designing page is shown larger).
inline TFloatRect Place(const TGR32_CorePage* APage, const TFloatRect& ARect)
{
    const float sx = APage->Width() > 0 ? APage->Width() / 400.0f : 1,
                sy = APage->Height() > 0 ? APage->Height() / 300.0f : 1;
    return {ARect.Left * sx, ARect.Top * sy, ARect.Right * sx, ARect.Bottom * sy};
}

inline TGR32_PictureLayer* AddPhoto(TGR32_CorePage* APage, const QString& AFile, const TFloatRect& ALocation)
{
    auto* layer = new TGR32_PictureLayer(&APage->Layers());
    layer->SetLocation(Place(APage, ALocation));
    layer->Picture().SetName(AFile);
    return layer;
}

// One collage page of 400 x 300 pixels: three photos (one cut as a star, one as an oval), a photo under a mask and a
// frame, a clipart, a shape and a text. The files are written into AFiles.
inline TGR32_CorePage* CollagePage(TGR32_CoreProject& AProject, const QString& AFiles, const QString& ACaption)
{
    TGR32_CorePage* page = AddPage(AProject, ACaption, 400, 300, 0xFFF4EEE0);
    const QString a = Photo(AFiles, QStringLiteral("sea.jpg"), 1);
    const QString b = Photo(AFiles, QStringLiteral("hill.jpg"), 2);
    const QString c = Photo(AFiles, QStringLiteral("town.png"), 3, 120, 160);
    AddPhoto(page, a, {10, 10, 190, 140})->SetCaption(QStringLiteral("Sea"));
    auto* star = AddPhoto(page, b, {210, 10, 390, 140});
    star->SetCaption(QStringLiteral("Star cut"));
    star->Shape().CreateBuilder(QStringLiteral("TGR32_StarShape"));
    auto* oval = AddPhoto(page, a, {10, 160, 130, 290});
    oval->SetCaption(QStringLiteral("Oval cut"));
    oval->Shape().CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    auto* framed = AddPhoto(page, c, {150, 160, 270, 290});
    framed->SetCaption(QStringLiteral("Mask and frame"));
    framed->Mask().SetName(OvalMask(AFiles, QStringLiteral("oval.mask.png")));
    framed->SetMaskEnable(true);
    framed->Frame().SetTypes(fbtExt);
    framed->Frame().SetSize(6);
    framed->Frame().Frame().SetName(FrameTile(AFiles, QStringLiteral("wood.png")));
    framed->Frame().SetEnable(true);
    auto* clipart = new TGR32_ClipartLayer(&page->Layers());
    clipart->SetCaption(QStringLiteral("Clipart"));
    clipart->SetLocation(Place(page, {290, 170, 380, 280}));
    clipart->Picture().SetName(Clipart(AFiles, QStringLiteral("diamond.png")));
    auto* sun = new TGR32_ShapeLayer(&page->Layers());
    sun->SetCaption(QStringLiteral("Sun"));
    sun->SetLocation(Place(page, {330, 18, 382, 70}));
    sun->LayerShape().CreateBuilder(QStringLiteral("TGR32_OvalShape"));
    sun->LayerShape().SetFillSolid(0xFFFFC830);
    sun->LayerShape().SetContureColor(0xFFE07010);
    // Texts draw with the shipped fonts, so the samples look the same on every machine.
    TGR32_TextFonts::RegisterDataFonts(BinDir());
    auto* title = new TGR32_TextLayer(&page->Layers());
    title->SetCaption(QStringLiteral("Title"));
    title->SetLocation(Place(page, {20, 98, 180, 134}));
    title->Text().SetFontName(QStringLiteral("Arial"));
    title->Text().SetText(QStringLiteral("Лето 2026"));
    title->Text().SetFillMode(tfmSolid);
    title->Text().SetFillSolid(0xFFFFFFFF);
    title->Text().SetContureEnable(true);
    title->Text().SetContureColor(0xFF203050);
    return page;
}

inline void MakeCollage(TGR32_CoreProject& AProject, const QString& AFiles)
{
    CollagePage(AProject, AFiles, QStringLiteral("Collage"));
}

inline void MakeTwoPages(TGR32_CoreProject& AProject, const QString& AFiles)
{
    CollagePage(AProject, AFiles, QStringLiteral("Первая"));
    TGR32_CorePage* second = AddPage(AProject, QStringLiteral("Second"), 400, 300, 0xFF203040);
    AddPhoto(second, Photo(AFiles, QStringLiteral("night.jpg"), 5), {40, 30, 360, 270});
}

} // namespace ProjectSamples

/*
 * Builds photo collages on a project's active page. The grid generator places rectangles row by
 * row around an optional central photo; the mask generator places lattice cells whose jittered
 * centres fall inside a mask shape. Both derive every place from the page size plus margins and
 * offsets scaled by the page's Width and Height, and both create one picture layer per place,
 * cycling through the files when places outnumber them. Each resizes the page's layers first and
 * returns how many layers it made; an exception part-way keeps the layers already created.
 */
#include "GR32_ZelCollage.h"

#include "TCollageMask.h"
#include "TCollageRandom.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_SoftShadow.h"
#include "TZelImageCodec.h"
#include "ZelValues.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// A new photo layer on APage showing AFile (an empty frame for an empty name) at ALocation.
TGR32_PictureLayer* NewPhotoLayer(TGR32_CorePage& APage, const QString& AFile, const TFloatRect& ALocation,
                                  const TGR32_CollageEffect& AEffect)
{
    auto* layer = new TGR32_PictureLayer(&APage.Layers());
    ApplyCollageEffect(*layer, AEffect);
    // An empty file name leaves an empty frame.
    if (!AFile.isEmpty())
        layer->Picture().SetName(AFile);
    layer->SetLocation(ALocation);
    return layer;
}

// log(width / height) of a rectangle or a picture; 0 for an empty one.
double LogAspect(double AW, double AH)
{
    // Example: 400 x 300 gives log(1.333) ≈ 0.288 and 300 x 400 gives -0.288, so wide and tall
    // ratios are symmetric about zero.
    return AW > 0 && AH > 0 ? std::log(AW / AH) : 0.0;
}

// The photo of each cell when photos are fitted to cells: the photos the list order would give (photo k for cell k)
// are handed out again so that the k-th widest photo goes to the k-th widest cell. Pairing both sorted orders
// makes the sum of the differences of log proportions least, and so the crop.
QStringList FitPhotos(const std::vector<TFloatRect>& ACells, const QStringList& AFiles)
{
    QStringList photos;
    // photos[k] is the file that plain list order gives cell k, cycling through AFiles.
    for (int k = 0; k < int(ACells.size()); ++k)
        photos << CollageFileAt(k, AFiles);
    if (AFiles.isEmpty())
        return photos;
    std::vector<double> photoAspect(size_t(AFiles.size()));
    for (int i = 0; i < AFiles.size(); ++i) {
        const QSize size = TZelImageCodec::ReadSize(AFiles[i]);
        // A file whose size reads as empty gets aspect 0 and sorts like a square.
        photoAspect[size_t(i)] = LogAspect(size.width(), size.height());
    }
    std::vector<int> cells(ACells.size()), order(ACells.size());
    std::iota(cells.begin(), cells.end(), 0);
    std::iota(order.begin(), order.end(), 0);
    const auto cellAspect = [&](int AIndex) {
        return LogAspect(ACells[size_t(AIndex)].Width(), ACells[size_t(AIndex)].Height());
    };
    // Stable sorts keep list order among equal aspects, so repeated runs give the same pairing.
    std::stable_sort(cells.begin(), cells.end(), [&](int A, int B) { return cellAspect(A) < cellAspect(B); });
    std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
        // order indexes photos, whose entry k is file k % n, hence the modulo.
        return photoAspect[size_t(A % AFiles.size())] < photoAspect[size_t(B % AFiles.size())];
    });
    QStringList fitted = photos;
    for (size_t i = 0; i < cells.size(); ++i)
        fitted[cells[i]] = photos[order[i]];
    return fitted;
}

} // namespace

const QStringList& CollagePhotoExtensions()
{
    static const QStringList extensions = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                           QStringLiteral("png"),  QStringLiteral("bmp"),  QStringLiteral("tif"),
                                           QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("gif"),
                                           QStringLiteral("tga"),  QStringLiteral("heic"), QStringLiteral("heif"),
                                           QStringLiteral("avif"), QStringLiteral("jp2"),  QStringLiteral("j2k")};
    return extensions;
}

QString CollageFileAt(int AIndex, const QStringList& AFiles)
{
    if (AFiles.isEmpty() || AIndex < 0)
        return QString();
    // With 3 files, place 4 gets AFiles[1].
    return AFiles[AIndex % AFiles.size()];
}

QPoint ClampCollageGridCount(QPoint ACount)
{
    return {std::clamp(ACount.x(), CollageGridCountMin, CollageGridCountMax),
            std::clamp(ACount.y(), CollageGridCountMin, CollageGridCountMax)};
}

bool CollageGridCenterUsed(const TGR32_CollageGridGenerate& AGrid)
{
    // Example: a 3 x 5 grid uses the centre and a 3 x 3 grid does not, whatever Enable says.
    return AGrid.Layer.Center.Enable && !(AGrid.Layer.Count.x() < 4 && AGrid.Layer.Count.y() < 4);
}

int GenerateCollageGrid(TGR32_CoreProject& AView, const QStringList& AFiles, TGR32_CollageGridGenerate AGrid,
                        TGR32_CollageEffect AEffect, const TCollageGridOptions& AOptions)
{
    TGR32_CorePage* page = AView.ActivePage();
    if (!page)
        return 0;
    // Layers are placed in the page's current pixel size; bring it up to the format first.
    page->ResizeLayers();
    // Counts are clamped before they divide the usable area.
    AGrid.Layer.Count = ClampCollageGridCount(AGrid.Layer.Count);
    const QSize size = page->GetSize();
    const double W = size.width(), H = size.height();
    const double PW = page->Width(), PH = page->Height();
    const TFloatRect& m = AGrid.Page.Margin;
    // Margins, offset and centre size are scaled by the page's Width and Height, while W and H
    // come from GetSize after the resize.
    const double L = m.Left * PW, T = m.Top * PH, R = m.Right * PW, B = m.Bottom * PH;
    const double ox = AGrid.Layer.Offset.X * PW, oy = AGrid.Layer.Offset.Y * PH;
    const double SX = AGrid.Layer.Center.Size.X * PW, SY = AGrid.Layer.Center.Size.Y * PH;
    const double UW = W - (L + R), UH = H - (T + B);
    const int columns = AGrid.Layer.Count.x(), rows = AGrid.Layer.Count.y();
    // Each column is CW wide including one offset gap. Cells start ox past their column, which
    // leaves columns + 1 gaps. Example: UW = 1000, ox = 10, 4 columns gives CW = 247.5 and cells
    // 237.5 wide: 4 x 237.5 + 5 x 10 = 1000.
    const double CW = (UW - ox) / columns, CH = (UH - oy) / rows;
    const bool center = CollageGridCenterUsed(AGrid);

    // The places first (the central photo, then the cells row by row), the photos after, so that fitting photos to
    // cells can see every place.
    std::vector<TFloatRect> places;
    TFloatRect central{0, 0, 0, 0};
    if (center) {
        // The central rectangle is centred in the usable area, inside the margins.
        const double left = UW * 0.5 + L - SX * 0.5, top = UH * 0.5 + T - SY * 0.5;
        central = {float(left), float(top), float(left + SX), float(top + SY)};
        places.push_back(central);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double left = c * CW + L + ox, top = r * CH + T + oy;
            const TFloatRect cell{float(left), float(top), float(left + CW - ox), float(top + CH - oy)};
            // Inclusive: a cell that only touches the central photo stays empty too.
            if (center && std::min(cell.Right, central.Right) >= std::max(cell.Left, central.Left) &&
                std::max(cell.Top, central.Top) <= std::min(cell.Bottom, central.Bottom))
                continue;
            places.push_back(cell);
        }
    // Fitting needs the whole list of places. Otherwise files go out in place order, with the
    // central photo first.
    const QStringList photos = AOptions.FitPhotosToCells ? FitPhotos(places, AFiles) : QStringList();
    int count = 0;
    try {
        for (const TFloatRect& place : places) {
            // photos holds one entry per place, so count indexes it throughout the loop.
            NewPhotoLayer(*page, AOptions.FitPhotosToCells ? photos[count] : CollageFileAt(count, AFiles), place,
                          AEffect);
            ++count;
        }
    } catch (...) {
        // A layout that fails part-way keeps what it made; the user sees the preview and may try again.
    }
    return count;
}

void DefaultCollageCenterSize(TGR32_CoreProject& AView, TGR32_CollageGridGenerate& AGrid)
{
    TGR32_CorePage* page = AView.ActivePage();
    const QPoint count = AGrid.Layer.Count;
    if (page)
        page->ResizeLayers();
    // Grids under 4 in either direction, or over the maximum, keep their current centre size; the
    // layers are resized regardless.
    if (!page || count.x() < 4 || count.y() < 4 || count.x() > CollageGridCountMax || count.y() > CollageGridCountMax)
        return;
    const QSize size = page->GetSize();
    const double PW = page->Width(), PH = page->Height();
    if (PW <= 0 || PH <= 0)
        return;
    const TFloatRect& m = AGrid.Page.Margin;
    const double UW = size.width() - (m.Left + m.Right) * PW, UH = size.height() - (m.Top + m.Bottom) * PH;
    const double ox = AGrid.Layer.Offset.X * PW, oy = AGrid.Layer.Offset.Y * PH;
    const double cw = (UW + ox) / count.x(), ch = (UH + oy) / count.y();
    // This leaves room for two cells on each side of the centre. Example: UW = 1000, ox = 0, 4
    // columns gives cw = 250 and a centre 500 pixels wide, stored as 500 / PW.
    AGrid.Layer.Center.Size = {float((UW - 2 * cw - ox) / PW), float((UH - 2 * ch - oy) / PH)};
}

QPoint CollageMaskCells(const TGR32_CollageMaskGenerate& AMask)
{
    const auto cells = [](float ASize) {
        if (!(ASize > 0) || !std::isfinite(ASize))
            return 0;
        const double n = 1.0 / double(ASize);
        // Example: a size of 0.1 gives 10 cells and 0.3 gives round(3.33) = 3. Zero, negative or
        // non-finite sizes give 0, and a very small size stops at CollageMaskCellsMax.
        return n >= CollageMaskCellsMax ? CollageMaskCellsMax : std::max(1, RoundInt(n));
    };
    return {cells(AMask.Layer.Size.X), cells(AMask.Layer.Size.Y)};
}

bool CollageMaskPointInside(const TCollageMask& AMask, double AX, double AY, double APW, double APH)
{
    if (AMask.Empty() || !(APW > 0) || !(APH > 0))
        return false;
    // The point is scaled by 1 / APW and by the mask area's size before the mask is asked.
    const double px = AX / APW * AMask.Area().width(), py = AY / APH * AMask.Area().height();
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    // Far outside points clamp to the edge like near ones; the bound keeps the rounding in range.
    return AMask.Inside(RoundIntClamped(px, 1 << 30), RoundIntClamped(py, 1 << 30));
}

int GenerateCollageMask(TGR32_CoreProject& AView, const QStringList& AFiles, TGR32_CollageMaskGenerate AMask,
                        TGR32_CollageEffect AEffect, const TCollageMaskOptions& AOptions)
{
    TGR32_CorePage* page = AView.ActivePage();
    if (!page)
        return 0;
    page->ResizeLayers();
    const QSize size = page->GetSize();
    const double PW = page->Width(), PH = page->Height();
    const TFloatRect& m = AMask.Page.Margin;
    const double L = m.Left * PW, T = m.Top * PH, R = m.Right * PW, B = m.Bottom * PH;
    const double UW = size.width() - (L + R), UH = size.height() - (T + B);
    const QPoint cells = CollageMaskCells(AMask);
    // An empty lattice or a usable area under one pixel makes no layers.
    if (cells.x() <= 0 || cells.y() <= 0 || !(UW >= 1) || !(UH >= 1))
        return 0;
    TCollageMask own;
    const TCollageMask* mask = AOptions.Mask;
    if (!mask) {
        // Without a supplied mask, one is loaded by name at the usable area's size, truncated to
        // whole pixels.
        own.Load(AMask.Name, QSize(int(UW), int(UH)));
        mask = &own;
    }
    if (mask->Empty())
        return 0;
    // A given seed makes the layout repeatable. Each cell draws both jitter values before the
    // inside test, and placed layers draw two more when rotation is on, so changing the order or
    // number of draws changes seeded results.
    TCollageRandom random = AOptions.Seed ? TCollageRandom(*AOptions.Seed) : TCollageRandom();
    const double sx = AMask.Layer.Size.X, sy = AMask.Layer.Size.Y;
    const double jitterX = AMask.Layer.Random.Offset.X * PW, jitterY = AMask.Layer.Random.Offset.Y * PH;
    const int jitterRangeX = RoundIntClamped(std::isfinite(jitterX) ? jitterX : 0, 1 << 30);
    const int jitterRangeY = RoundIntClamped(std::isfinite(jitterY) ? jitterY : 0, 1 << 30);
    const TGR32_CollageMaskGenerate::TRandom& rnd = AMask.Layer.Random;
    // The noise is truncated and bounded to ±1e9 so its int conversion stays in range; NaN or
    // infinity gives 0.
    const int noise = int(std::clamp<double>(std::isfinite(rnd.Angle.Noise) ? std::trunc(rnd.Angle.Noise) : 0, -1e9,
                                             1e9));
    // A page holds at most TGR32_CorePage::MaxLayers layers (a file with more is refused as damaged).
    const int room = std::max(0, TGR32_CorePage::MaxLayers - page->Layers().Count());
    int count = 0;
    try {
        // Column-major order: layers and files are handed out down each column before moving
        // right.
        for (int c = 0; c < cells.x(); ++c)
            for (int r = 0; r < cells.y(); ++r) {
                const double jx = random.Random(jitterRangeX) - jitterX / 2;
                const double jy = random.Random(jitterRangeY) - jitterY / 2;
                // Example: with sx = 0.1 and UW = 1000, column 2's centre is 250 before jitter.
                const double x = jx + (c + 0.5) * sx * UW, y = jy + (r + 0.5) * sy * UH;
                if (!CollageMaskPointInside(*mask, x, y, PW, PH))
                    continue;
                // The page limit is checked after the inside test, so only places that would get a
                // layer count against it.
                if (count >= room)
                    return count;
                const TFloatRect cell{float(c * sx * UW), float(r * sy * UH), float((c + 1) * sx * UW),
                                      float((r + 1) * sy * UH)};
                TGR32_PictureLayer* layer = NewPhotoLayer(*page, CollageFileAt(count, AFiles), cell, AEffect);
                ++count;
                if (rnd.Enable) {
                    // The parity of one draw picks the sign of the turn.
                    const bool odd = random.Random(7862) % 2 == 1;
                    const int turn = random.Random(noise);
                    layer->SetAngle(rnd.Angle.Add + (odd ? turn : -turn));
                }
            }
    } catch (...) {
        // As in the grid: the layers made so far stay.
    }
    return count;
}

void ShuffleCollageLayers(TGR32_CorePage& APage, TCollageRandom& ARandom)
{
    // Deleted layers are left out and keep their locations.
    std::vector<TGR32_CoreLayer*> layers;
    for (int i = 0; i < APage.Layers().Count(); ++i)
        if (!APage.Layers().Items(i)->Deleted())
            layers.push_back(APage.Layers().Items(i));
    const int count = int(layers.size());
    for (int i = 0; i < count; ++i) {
        // Each live layer in turn swaps locations with a randomly drawn partner, which may already
        // have been swapped; drawing itself is skipped. Only locations move; pictures and stacking
        // stay.
        TGR32_CoreLayer* partner = layers[size_t(ARandom.Random(count))];
        if (partner == layers[size_t(i)])
            continue;
        const TFloatRect mine = layers[size_t(i)]->Location();
        layers[size_t(i)]->SetLocation(partner->Location());
        partner->SetLocation(mine);
    }
}

void ApplyCollageEffect(TGR32_PictureLayer& ALayer, const TGR32_CollageEffect& AEffect)
{
    // Only enabled parts are applied: a disabled contour or shadow leaves the layer's own
    // settings, unlike ReapplyCollageEffect.
    if (AEffect.Conture.Enable) {
        ALayer.SetContureEnable(true);
        ALayer.SetContureSize(AEffect.Conture.Size);
        ALayer.SetContureColor(AEffect.Conture.Color);
    }
    if (AEffect.Shadow.Enable) {
        TGR32_SoftShadow& shadow = ALayer.Shadow();
        shadow.SetEnable(true);
        shadow.SetAngle(AEffect.Shadow.Angle);
        shadow.SetLength(AEffect.Shadow.Length);
        shadow.SetSmooth(AEffect.Shadow.Smooth);
        shadow.SetColor(AEffect.Shadow.Color);
    }
}

void ReapplyCollageEffect(TGR32_CorePage& APage, const TGR32_CollageEffect& AEffect)
{
    // Every field is written, so a disabled effect is switched off on existing layers. The contour
    // applies only to picture layers, and the shadow to every live layer.
    for (int i = 0; i < APage.Layers().Count(); ++i) {
        TGR32_CoreLayer* layer = APage.Layers().Items(i);
        if (layer->Deleted())
            continue;
        if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer)) {
            picture->SetContureEnable(AEffect.Conture.Enable);
            picture->SetContureSize(AEffect.Conture.Size);
            picture->SetContureColor(AEffect.Conture.Color);
        }
        TGR32_SoftShadow& shadow = layer->Shadow();
        shadow.SetEnable(AEffect.Shadow.Enable);
        shadow.SetAngle(AEffect.Shadow.Angle);
        shadow.SetLength(AEffect.Shadow.Length);
        shadow.SetSmooth(AEffect.Shadow.Smooth);
        shadow.SetColor(AEffect.Shadow.Color);
    }
}

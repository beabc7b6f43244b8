/*
 * Sharpens by pushing each channel away from the mean of its neighbours, scaled by Intensity / 10.
 * The neighbours lie in a square window of half-size Neighbourhood / 2, leaving out the pixel's
 * own row and column. Results go into a new image that replaces the buffer only at the end, so
 * every read sees unfiltered pixels. ParallelFor splits the rows into bands, and each band keeps
 * its own running column sums as its window slides down one row at a time. Prefix sums along each
 * row then give any horizontal span in constant time.
 */
#include "TGR32_SharpenFilter.h"
#include "ZelPixelMemory.h"

#include "TBitmap32.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

TGR32_SharpenFilter::TGR32_SharpenFilter(TGR32_FilterCollection* AOwner) : TGR32_CoreFilter(AOwner)
{
    SetDescription(QStringLiteral("Sharpen"));
}

void TGR32_SharpenFilter::SetIntensity(int AValue)
{
    ChangeProperty<int, int64_t>(FIntensity, AValue, QStringLiteral("Intensity"));
}

void TGR32_SharpenFilter::SetNeighbourhood(int AValue)
{
    ChangeProperty<int, int64_t>(FNeighbourhood, AValue, QStringLiteral("Neighbourhood"));
}

void TGR32_SharpenFilter::Assign(const TGR32_CoreFilter* ASource)
{
    TGR32_HistoryChange change(History());
    TGR32_CoreFilter::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_SharpenFilter*>(ASource)) {
        SetIntensity(source->FIntensity);
        SetNeighbourhood(source->FNeighbourhood);
    }
    change.Commit();
}

void TGR32_SharpenFilter::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Intensity")) {
        SetIntensity(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    } else if (name == QLatin1String("Neighbourhood")) {
        SetNeighbourhood(int(std::clamp<int64_t>(StrToIntSon(ATag->Value()), INT_MIN, INT_MAX)));
    }
}

void TGR32_SharpenFilter::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    AParent->AddInt(QStringLiteral("Intensity"), FIntensity);
    AParent->AddInt(QStringLiteral("Neighbourhood"), FNeighbourhood);
}

void TGR32_SharpenFilter::RestoreProperties(const TGR32_HistoryNote& ANote)
{
    RestoreInt(ANote, QStringLiteral("Intensity"), FIntensity);
    RestoreInt(ANote, QStringLiteral("Neighbourhood"), FNeighbourhood);
}

void TGR32_SharpenFilter::DoPaint(TBitmap32& ABuffer)
{
    if (ABuffer.Empty())
        return;
    const int w = ABuffer.Width(), h = ABuffer.Height();
    // Guards for values from files: a negative half-size counts as 0 (an empty window, mean 0), one beyond the
    // image as the whole image.
    const int r = std::clamp(FNeighbourhood / 2, 0, std::max(w, h));
    // Intensity 10 gives k = 1, so each channel becomes 2 × value - mean.
    const double k = FIntensity / 10.0;
    const TBitmap32& source = ABuffer;
    QImage result = NewPixelImage(w, h);
    uint32_t* out = reinterpret_cast<uint32_t*>(result.bits());
    const qsizetype outStride = result.bytesPerLine() / 4;
    // The callback gets an inclusive row range, and every band builds its own sums, so bands share
    // only the read-only source and their disjoint output rows.
    ParallelFor(h, int64_t(w) * h * 8, [&](int AFirst, int ALast) {
        // Column sums of the window's rows, kept up to date as the window slides down; prefix sums along a row.
        std::vector<int64_t> columns(size_t(w) * 3, 0), prefix(size_t(w + 1) * 3), rowPrefix(size_t(w + 1) * 3);
        auto addRow = [&](int AY, int ASign) {
            const uint32_t* line = source.ScanLine(AY);
            for (int x = 0; x < w; ++x) {
                columns[size_t(x) * 3] += ASign * RedComponent(line[x]);
                columns[size_t(x) * 3 + 1] += ASign * GreenComponent(line[x]);
                columns[size_t(x) * 3 + 2] += ASign * BlueComponent(line[x]);
            }
        };
        // The column sums are seeded with the window of the band's first row, clipped to the
        // image.
        for (int y = std::max(0, AFirst - r); y <= std::min(h - 1, AFirst + r); ++y)
            addRow(y, 1);
        for (int y = AFirst; y <= ALast; ++y) {
            // For later rows, the row that left the window (y - r - 1) is subtracted and the row
            // that entered (y + r) is added, each only when inside the image.
            if (y > AFirst) {
                if (y - r - 1 >= 0)
                    addRow(y - r - 1, -1);
                if (y + r < h)
                    addRow(y + r, 1);
            }
            const uint32_t* line = source.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                const int ch[3] = {RedComponent(line[x]), GreenComponent(line[x]), BlueComponent(line[x])};
                for (int c = 0; c < 3; ++c) {
                    prefix[size_t(x + 1) * 3 + c] = prefix[size_t(x) * 3 + c] + columns[size_t(x) * 3 + c];
                    rowPrefix[size_t(x + 1) * 3 + c] = rowPrefix[size_t(x) * 3 + c] + ch[c];
                }
            }
            // This is the number of rows in the clipped window. Example: h = 10, r = 2, y = 0
            // covers rows 0..2, so 3.
            const int rows = std::min(h - 1, y + r) - std::max(0, y - r) + 1;
            uint32_t* dst = out + outStride * y;
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(0, x - r), x1 = std::min(w - 1, x + r);
                // The count leaves out the centre row and column. Example: an interior 5 × 5
                // window gives 4 × 4 = 16, which is 25 - 9. With r = 0 the count is 0.
                const int64_t count = int64_t(rows - 1) * (x1 - x0);
                const int ch[3] = {RedComponent(line[x]), GreenComponent(line[x]), BlueComponent(line[x])};
                int res[3];
                for (int c = 0; c < 3; ++c) {
                    const int64_t window = prefix[size_t(x1 + 1) * 3 + c] - prefix[size_t(x0) * 3 + c];
                    const int64_t row = rowPrefix[size_t(x1 + 1) * 3 + c] - rowPrefix[size_t(x0) * 3 + c];
                    // The window sum minus its centre-row span and its centre-column sum removes
                    // the pixel itself twice, so its value is added back once.
                    const int64_t others = window - row - columns[size_t(x) * 3 + c] + ch[c];
                    // The division truncates, and an empty window gives a mean of 0.
                    const int64_t mean = count > 0 ? others / count : 0;
                    // Example with k = 1: a channel of 100 with a mean of 80 becomes 20 + 100 =
                    // 120, then is limited to 0..255.
                    res[c] = Clamp255(TruncSon((ch[c] - mean) * k + ch[c]));
                }
                dst[x] = Color32(uint8_t(res[0]), uint8_t(res[1]), uint8_t(res[2]));
            }
        }
    });
    // The new image replaces the buffer's image after ParallelFor returns. Until then, every read
    // comes from the old pixels.
    ABuffer.Image() = std::move(result);
}

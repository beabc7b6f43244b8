/*
 * Reduces an image to at most a given number of colours, filling a palette and one byte index per
 * pixel. When the distinct opaque colours fit, they are kept exactly. Otherwise a histogram of
 * 5-bit channels is split by median cut into boxes, each box's mean colour becomes an entry, and
 * every pixel maps to the nearest entry, looked up once per bin. With transparency, the last entry
 * is reserved for pixels whose alpha is below 128.
 */
#include "TZelImageQuantizer.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int KLevels = 32; // histogram steps per channel (5 bits)
constexpr int KBins = KLevels * KLevels * KLevels;

// Keeps the top 5 bits of each channel, red highest: red 200, green 100, blue 9 give 25 << 10 | 12
// << 5 | 1 = 25985.
int BinOf(QRgb AColour)
{
    return (qRed(AColour) >> 3) << 10 | (qGreen(AColour) >> 3) << 5 | (qBlue(AColour) >> 3);
}

// Sum holds the full 8-bit channel values of the bin's pixels, so a box's mean is finer than its
// bins.
struct TBin {
    uint64_t Count = 0;
    uint64_t Sum[3] = {0, 0, 0};
};

// A box of the histogram: inclusive 5-bit bounds per channel.
struct TBox {
    int Lo[3];
    int Hi[3];
    // Pixels in the box; 0 once Shrink finds it empty, in which case its bounds are left as they
    // were.
    uint64_t Count = 0;

    int LongestAxis() const
    {
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (Hi[c] - Lo[c] > Hi[axis] - Lo[axis])
                axis = c;
        return axis;
    }
    // Bins along the longest axis, counting both ends: Lo 3 and Hi 7 give 5.
    int Side() const { return Hi[LongestAxis()] - Lo[LongestAxis()] + 1; }
};

int BinIndex(const int AC[3])
{
    return AC[0] << 10 | AC[1] << 5 | AC[2];
}

// The box shrunk to the bins it populates, with its count.
void Shrink(TBox& ABox, const std::vector<TBin>& AHist)
{
    // Starts inverted so that the first populated bin sets both bounds.
    int lo[3] = {KLevels, KLevels, KLevels}, hi[3] = {-1, -1, -1};
    uint64_t count = 0;
    int c[3];
    for (c[0] = ABox.Lo[0]; c[0] <= ABox.Hi[0]; ++c[0])
        for (c[1] = ABox.Lo[1]; c[1] <= ABox.Hi[1]; ++c[1])
            for (c[2] = ABox.Lo[2]; c[2] <= ABox.Hi[2]; ++c[2]) {
                const uint64_t n = AHist[size_t(BinIndex(c))].Count;
                if (!n)
                    continue;
                count += n;
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k]);
                    hi[k] = std::max(hi[k], c[k]);
                }
            }
    ABox.Count = count;
    if (count)
        for (int k = 0; k < 3; ++k) {
            ABox.Lo[k] = lo[k];
            ABox.Hi[k] = hi[k];
        }
}

// Splits ABox at the median of its population along its longest axis into ABox and the returned box.
TBox Split(TBox& ABox, const std::vector<TBin>& AHist)
{
    const int axis = ABox.LongestAxis();
    std::array<uint64_t, KLevels> slice{};
    int c[3];
    for (c[0] = ABox.Lo[0]; c[0] <= ABox.Hi[0]; ++c[0])
        for (c[1] = ABox.Lo[1]; c[1] <= ABox.Hi[1]; ++c[1])
            for (c[2] = ABox.Lo[2]; c[2] <= ABox.Hi[2]; ++c[2])
                slice[size_t(c[axis])] += AHist[size_t(BinIndex(c))].Count;
    uint64_t below = 0;
    int cut = ABox.Lo[axis];
    // The cut stops at Hi - 1 at most, so the upper box keeps at least one level. With slices 1,
    // 1, 5, 1 from Lo 0 to Hi 3 (Count 8), half is never reached before the bound, so cut is 2 and
    // the upper box is level 3 alone.
    for (; cut < ABox.Hi[axis] - 1; ++cut) {
        below += slice[size_t(cut)];
        if (below * 2 >= ABox.Count)
            break;
    }
    TBox upper = ABox;
    ABox.Hi[axis] = cut;
    upper.Lo[axis] = cut + 1;
    Shrink(ABox, AHist);
    Shrink(upper, AHist);
    return upper;
}

QRgb MeanOf(const TBox& ABox, const std::vector<TBin>& AHist)
{
    uint64_t sum[3] = {0, 0, 0};
    uint64_t count = 0;
    int c[3];
    for (c[0] = ABox.Lo[0]; c[0] <= ABox.Hi[0]; ++c[0])
        for (c[1] = ABox.Lo[1]; c[1] <= ABox.Hi[1]; ++c[1])
            for (c[2] = ABox.Lo[2]; c[2] <= ABox.Hi[2]; ++c[2]) {
                const TBin& b = AHist[size_t(BinIndex(c))];
                count += b.Count;
                for (int k = 0; k < 3; ++k)
                    sum[k] += b.Sum[k];
            }
    if (!count)
        return qRgb(0, 0, 0);
    // Rounded to nearest: sum 5 over 2 pixels gives (5 + 1) / 2 = 3.
    return qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                int((sum[2] + count / 2) / count));
}

int Nearest(const std::vector<QRgb>& APalette, int AEntries, int AR, int AG, int AB)
{
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < AEntries; ++i) {
        const int dr = qRed(APalette[size_t(i)]) - AR, dg = qGreen(APalette[size_t(i)]) - AG,
                  db = qBlue(APalette[size_t(i)]) - AB;
        // Squared distance weighted 2, 4, 3 for red, green and blue, so green differences count
        // most; the first entry wins ties.
        const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

void TZelImageQuantizer::Quantize(const QImage& AImage, int AMaxColours, bool ATransparent, std::vector<QRgb>& APalette,
                                  std::vector<uint8_t>& AIndices)
{
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // One entry is held back for transparency: 300 with transparency gives 256 - 1 = 255 colours;
    // 1 without gives 2.
    const int colours = std::clamp(AMaxColours, 2, 256) - (ATransparent ? 1 : 0);
    // Without ATransparent every pixel is opaque here, whatever its alpha.
    auto transparent = [&](QRgb AC) { return ATransparent && qAlpha(AC) < 128; };
    APalette.clear();
    AIndices.assign(size_t(w) * size_t(h), 0);

    // Few enough distinct colours: keep them exactly.
    QHash<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (transparent(line[x]))
                continue;
            // Alpha is forced to full, so colours differing only in alpha share one entry.
            const QRgb c = line[x] | 0xFF000000u;
            if (exact.contains(c))
                continue;
            // One colour more than fits ends the scan; the median cut then takes over.
            if (exact.size() == colours) {
                fits = false;
                break;
            }
            exact.insert(c, int(exact.size()));
        }
    }
    std::vector<int> binEntry; // for the median cut: palette entry of each histogram bin, -1 until needed
    if (fits) {
        APalette.resize(size_t(exact.size()));
        for (auto it = exact.cbegin(); it != exact.cend(); ++it)
            APalette[size_t(it.value())] = it.key();
    } else {
        std::vector<TBin> hist(KBins);
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (transparent(line[x]))
                    continue;
                TBin& b = hist[size_t(BinOf(line[x]))];
                ++b.Count;
                b.Sum[0] += uint64_t(qRed(line[x]));
                b.Sum[1] += uint64_t(qGreen(line[x]));
                b.Sum[2] += uint64_t(qBlue(line[x]));
            }
        }
        // Starts from the whole cube, shrunk to the populated bins.
        std::vector<TBox> boxes(1, TBox{{0, 0, 0}, {KLevels - 1, KLevels - 1, KLevels - 1}, 0});
        Shrink(boxes[0], hist);
        while (int(boxes.size()) < colours) {
            int pick = -1;
            uint64_t bestScore = 0;
            for (size_t i = 0; i < boxes.size(); ++i) {
                // Large, populous boxes are split first; a box one bin wide along its longest axis
                // cannot be split and scores 0.
                const uint64_t score = boxes[i].Side() > 1 ? boxes[i].Count * uint64_t(boxes[i].Side()) : 0;
                if (score > bestScore) {
                    bestScore = score;
                    pick = int(i);
                }
            }
            if (pick < 0)
                break; // every box is a single bin
            const TBox upper = Split(boxes[size_t(pick)], hist);
            // An upper half with no pixels is dropped, so it takes no entry.
            if (upper.Count)
                boxes.push_back(upper);
        }
        for (const TBox& b : boxes)
            APalette.push_back(MeanOf(b, hist));
        // Each bin's nearest entry is found only when a pixel first falls into it.
        binEntry.assign(KBins, -1);
    }
    const int entries = int(APalette.size());
    if (ATransparent)
        APalette.push_back(qRgba(0, 0, 0, 0));

    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = AIndices.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            if (transparent(c)) {
                // entries is the index of the transparent entry appended after the colours.
                out[x] = uint8_t(entries);
            } else if (fits) {
                out[x] = uint8_t(exact.value(c | 0xFF000000u));
            } else {
                int& e = binEntry[size_t(BinOf(c))];
                if (e < 0)
                    e = Nearest(APalette, entries, (qRed(c) & 0xF8) | 4, (qGreen(c) & 0xF8) | 4, (qBlue(c) & 0xF8) | 4);
                out[x] = uint8_t(e);
            }
        }
    }
}

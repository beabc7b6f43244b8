#include "TZelJpegHuffman.h"
#include "ZelParallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(_MSC_VER)
#include <stdlib.h>
#endif

namespace {

constexpr int KLookBits = 10; // codes up to this long are decoded by one table look-up

// One Huffman table as a DHT segment holds it, with what decoding and coding need.
struct TTable {
    bool Defined = false;
    std::array<uint8_t, 17> Bits{}; // Bits[L]: the number of codes of length L (1 to 16)
    std::array<uint8_t, 256> Values{};
    int Count = 0;
    bool Ac = false; // the extra bits after a code: the symbol's low four bits (AC) or the symbol itself (DC)
    // Decoding: look-up by the next KLookBits bits (an entry, see Entry; 0 for a longer code), and per length the
    // largest code (-1: none), the first code and the index of its symbol.
    std::array<uint32_t, 1 << KLookBits> Look{};
    std::array<int32_t, 18> MaxCode{};
    std::array<int32_t, 17> MinCode{};
    std::array<int32_t, 17> FirstValue{};
    // Coding: code and length per symbol (of the new table, once it is built).
    std::array<uint16_t, 256> Code{};
    std::array<uint8_t, 256> Size{};
    // The symbols counted in the first pass (index 256 stays free for the construction's reserved code).
    std::array<int64_t, 257> Freq{};
};

// A decoded symbol: the symbol, its code's length, and the bits it takes with its extra bits.
inline uint32_t Entry(const TTable& AT, uint32_t ASymbol, uint32_t ALength)
{
    return ASymbol | ALength << 8 | (ALength + (AT.Ac ? ASymbol & 15 : ASymbol)) << 16;
}

// Fills the decoding and coding tables from Bits and Values; false when the lengths overfill the code space.
bool Derive(TTable& AT)
{
    AT.Look.fill(0);
    AT.Code.fill(0);
    AT.Size.fill(0);
    uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        AT.MinCode[len] = int32_t(code);
        AT.FirstValue[len] = k;
        if (code + AT.Bits[len] > (1u << len))
            return false; // more codes than the length has room for
        for (int i = 0; i < AT.Bits[len]; ++i, ++k, ++code) {
            const uint8_t symbol = AT.Values[k];
            AT.Code[symbol] = uint16_t(code);
            AT.Size[symbol] = uint8_t(len);
            if (len <= KLookBits) {
                const uint32_t first = code << (KLookBits - len);
                for (uint32_t j = 0; j < (1u << (KLookBits - len)); ++j)
                    AT.Look[first + j] = Entry(AT, symbol, uint32_t(len));
            }
        }
        AT.MaxCode[len] = AT.Bits[len] ? int32_t(code) - 1 : -1;
        code <<= 1;
    }
    AT.MaxCode[17] = 0x7FFFFFFF; // ends the search of an invalid code
    return true;
}

// The table of annex K.2 for the counted symbols: the two least frequent trees are joined until one is left (ties
// go to the larger symbol, as in libjpeg), lengths over 16 are folded back, and the reserved all-ones code point is
// taken out again. False when a length exceeds 32 (counts no real picture has).
bool BuildOptimal(TTable& AT)
{
    std::array<int64_t, 257> freq = AT.Freq;
    freq[256] = 1; // the reserved code point: no code of all ones
    std::array<int, 257> codeSize{};
    std::array<int, 257> others;
    others.fill(-1);
    for (;;) {
        int c1 = -1, c2 = -1;
        int64_t v = INT64_MAX;
        for (int i = 0; i <= 256; ++i)
            if (freq[i] && freq[i] <= v) {
                v = freq[i];
                c1 = i;
            }
        v = INT64_MAX;
        for (int i = 0; i <= 256; ++i)
            if (freq[i] && freq[i] <= v && i != c1) {
                v = freq[i];
                c2 = i;
            }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }
    constexpr int KMaxLength = 32;
    std::array<int, KMaxLength + 1> bits{};
    for (int i = 0; i <= 256; ++i)
        if (codeSize[i]) {
            if (codeSize[i] > KMaxLength)
                return false;
            ++bits[codeSize[i]];
        }
    for (int i = KMaxLength; i > 16; --i)
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1]++;
            bits[j + 1] += 2;
            bits[j]--;
        }
    int last = 16;
    while (last > 0 && bits[last] == 0)
        --last;
    if (last == 0)
        return false; // no symbol at all
    bits[last]--;
    AT.Bits.fill(0);
    for (int i = 1; i <= 16; ++i)
        AT.Bits[i] = uint8_t(bits[i]);
    int p = 0;
    for (int len = 1; len <= KMaxLength; ++len)
        for (int symbol = 0; symbol <= 255; ++symbol)
            if (codeSize[symbol] == len)
                AT.Values[p++] = uint8_t(symbol);
    AT.Count = p;
    return Derive(AT);
}

struct TScanBlock {
    TTable* Dc;
    TTable* Ac;
};

// Whether any byte of AWord is 0xFF.
inline bool HasFF(uint64_t AWord)
{
    const uint64_t x = ~AWord;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

inline uint64_t LoadBig64(const uint8_t* AP)
{
    uint64_t w;
    std::memcpy(&w, AP, 8);
    if constexpr (std::endian::native == std::endian::big)
        return w;
#if defined(_MSC_VER)
    return _byteswap_uint64(w);
#else
    return __builtin_bswap64(w);
#endif
}

// Where a pass over the data stands: the next byte, the bits read ahead, the next MCU, and the extra bits (those
// after each code) counted so far.
struct TReadState {
    size_t Pos = 0;
    uint64_t Acc = 0;
    int N = 0;
    int64_t Padded = 0;
    int64_t Mcu = 0;
    int64_t Extra = 0;
};

// The end of a coded run that stops short of the scan's end: the bits of its last, partial byte.
struct TWriteTail {
    int Bits = 0;
    uint32_t Value = 0;
};

// The most one MCU can read: 10 blocks of 64 symbols of at most 27 bits, every byte stuffed, and the 8 bytes the
// reader looks ahead.
constexpr size_t KMcuReadBytes = 10 * 64 * 27 / 8 * 2 + 16;

enum TPassEnd { peDamaged, peMore, peDone };

// A pass over the scan's blocks from AState on, up to MCU AMcuEnd: counts the symbols (Write false) or codes them
// again, with the tables' new codes, at the end of AOut. AEnd is where the data ends when AComplete; otherwise the
// bytes written so far end there and the pass stops, peMore, at the first MCU that could read past them. A coded run
// may begin AStartBits into a byte (those bits zero) and, with ATail, end without padding, its last partial byte
// left in ATail: the two halves of the scan are so coded side by side and joined. Reader and writer state live
// in locals so that the compiler keeps them in registers (the counts and the output bytes could alias them as
// members).
template <bool Write>
TPassEnd Pass(const uint8_t* ABase, const uint8_t* AEnd, bool AComplete, const std::vector<TScanBlock>& AMcu,
              int64_t AMcus, int64_t AMcuEnd, TReadState& AState, std::vector<uint8_t>* AOut, int AStartBits = 0,
              TWriteTail* ATail = nullptr)
{
    // Reader: N unread bits at the bottom of Acc, the data's bytes with the stuffed zeros dropped; past the end, zero
    // bits, counted, so running over the end is found afterwards rather than checked per symbol.
    const uint8_t* p = ABase + AState.Pos;
    uint64_t acc = AState.Acc;
    int n = AState.N;
    int64_t padded = AState.Padded;
    int64_t m = AState.Mcu;
    int64_t extra = AState.Extra;
    auto fill = [&] {
        const int room = (63 - n) >> 3; // whole bytes that fit (4 to 7: filled below 32 bits)
        if (AEnd - p >= 8) {
            const uint64_t taken = LoadBig64(p) >> (64 - room * 8);
            if (!HasFF(taken)) {
                acc = acc << (room * 8) | taken;
                n += room * 8;
                p += room;
                return;
            }
        }
        while (n <= 56) {
            uint32_t b = 0;
            if (p < AEnd) {
                b = *p++;
                if (b == 0xFF)
                    ++p; // the stuffed zero (the data holds no other 0xFF)
            } else {
                padded += 8;
            }
            acc = acc << 8 | b;
            n += 8;
        }
    };
    // The next symbol's entry (see Entry; 0 for a code the table does not have), nothing consumed. Needs 16 bits in
    // acc. One look-up gives both lengths, so the next symbol's position is one subtraction away.
    auto symbol = [&](const TTable& AT) -> uint32_t {
        const uint32_t e = AT.Look[uint32_t(acc >> (n - KLookBits)) & ((1u << KLookBits) - 1)];
        if (e)
            return e;
        for (int len = KLookBits + 1; len <= 16; ++len) {
            const int32_t code = int32_t(uint32_t(acc >> (n - len)) & ((1u << len) - 1));
            if (code <= AT.MaxCode[len])
                return Entry(AT, AT.Values[size_t(AT.FirstValue[len] + code - AT.MinCode[len])], uint32_t(len));
        }
        return 0;
    };
    // Writer: WN pending bits at the bottom of WAcc; bytes go to Out, a zero stuffed after every 0xFF.
    uint8_t* out = nullptr;
    uint8_t* outEnd = nullptr;
    uint64_t wacc = 0;
    int wn = AStartBits;
    size_t at = 0;
    if constexpr (Write) {
        at = AOut->size();
        // The new codes are never longer in all; a run of MCUs takes about its share of the data.
        const double share = AMcus > m ? double(AMcuEnd - m) / double(AMcus - m) : 1.0;
        AOut->resize(at + size_t(double(AEnd - p) * share) + 4096);
        out = AOut->data() + at;
        outEnd = AOut->data() + AOut->size();
    }
    auto byte = [&](uint8_t AByte) {
        *out++ = AByte;
        if (AByte == 0xFF)
            *out++ = 0;
    };
    auto put = [&](uint32_t ABits, int ALength) { // ALength up to 32
        wacc = wacc << ALength | ABits;
        wn += ALength;
        if (wn >= 32) {
            wn -= 32;
            const uint32_t word = uint32_t(wacc >> wn);
            if (!HasFF(word)) {
                out[0] = uint8_t(word >> 24);
                out[1] = uint8_t(word >> 16);
                out[2] = uint8_t(word >> 8);
                out[3] = uint8_t(word);
                out += 4;
            } else {
                for (int shift = 24; shift >= 0; shift -= 8)
                    byte(uint8_t(word >> shift));
            }
        }
    };
    // Consumes the symbol of entry AE: writes it with its new code, or counts it.
    auto pass = [&](TTable& AT, uint32_t AE) {
        const uint32_t sym = AE & 0xFF, skip = AE >> 16, s = skip - (AE >> 8 & 0xFF);
        if constexpr (Write)
            put(uint32_t(AT.Code[sym]) << s | (uint32_t(acc >> (n - int(skip))) & ((1u << s) - 1)),
                AT.Size[sym] + int(s));
        else {
            extra += s;
            AT.Freq[sym]++;
        }
        n -= int(skip);
    };

    // The most one MCU can take: 64 symbols of at most 31 bits a block, every byte stuffed.
    const size_t mcuBytes = AMcu.size() * 64 * 8 + 16;

    for (; m < AMcuEnd; ++m) {
        if (!AComplete && size_t(AEnd - p) < KMcuReadBytes) {
            AState = {size_t(p - ABase), acc, n, padded, m, extra};
            return peMore;
        }
        if constexpr (Write) {
            if (size_t(outEnd - out) < mcuBytes) {
                const size_t used = size_t(out - AOut->data());
                AOut->resize(AOut->size() * 3 / 2 + mcuBytes);
                out = AOut->data() + used;
                outEnd = AOut->data() + AOut->size();
            }
        }
        for (const TScanBlock& block : AMcu) {
            if (n < 32)
                fill();
            const uint32_t dc = symbol(*block.Dc);
            if (dc == 0 || (dc & 0xFF) > 15)
                return peDamaged;
            pass(*block.Dc, dc);
            for (int k = 1; k < 64;) {
                if (n < 32)
                    fill();
                const uint32_t ac = symbol(*block.Ac);
                if (ac == 0)
                    return peDamaged;
                const uint32_t rs = ac & 0xFF;
                if ((rs & 15) == 0 && rs != 0xF0) { // end of block
                    k = 64;
                } else {
                    k += int(rs >> 4) + 1; // a run of 15 without a value is 16 zeros
                    if (k > 64)
                        return peDamaged;
                }
                pass(*block.Ac, ac);
            }
        }
    }
    AState = {size_t(p - ABase), acc, n, padded, m, extra};
    // The bits read must all have been the data's (at most the last byte's padding is left).
    if (padded > n)
        return peDamaged;
    if (m == AMcus && !AComplete)
        return peMore; // the end of the data is yet to be checked
    if constexpr (Write) {
        // The last byte is padded with one bits, as the standard's encoders do.
        if (!ATail && wn % 8)
            put((1u << (8 - wn % 8)) - 1, 8 - wn % 8);
        while (wn >= 8) {
            wn -= 8;
            byte(uint8_t(wacc >> wn));
        }
        if (ATail)
            *ATail = {wn, uint32_t(wacc) & ((1u << wn) - 1)};
        AOut->resize(size_t(out - AOut->data()));
    }
    return peDone;
}

void Put16(std::vector<uint8_t>& AOut, int AValue)
{
    AOut.push_back(uint8_t(AValue >> 8));
    AOut.push_back(uint8_t(AValue));
}

} // namespace

struct TZelJpegHuffman::TState {
    std::array<TTable, 8> Tables; // DC 0-3, AC 4-7
    std::vector<int> TableOrder;  // as the file defines them
    std::array<bool, 8> Used{};
    // The segments kept as they are (offset of the marker, and of the next segment), the DHT segments' place among
    // them, and the scan: its header, its data's start, its blocks.
    std::vector<std::pair<size_t, size_t>> Segments;
    size_t TablesAt = SIZE_MAX;
    size_t ScanHeader = 0, Data = 0;
    std::vector<TScanBlock> Mcu;
    int64_t Mcus = 0;
    bool Parsed = false;
    bool Failed = false;
    bool Counted = false;
    TReadState Read;
    // Where the second half of the scan begins: its MCU (0: not split), the reader there, and the counts before it.
    int64_t Mid = 0;
    bool MidTaken = false;
    TReadState MidRead;
    std::array<std::array<int64_t, 257>, 8> MidFreq{};
};

TZelJpegHuffman::TZelJpegHuffman(int64_t ASplitFrom) : FState(std::make_unique<TState>()), FSplitFrom(ASplitFrom) {}

TZelJpegHuffman::~TZelJpegHuffman() = default;

bool TZelJpegHuffman::Optimize(const uint8_t* AIn, size_t ASize, std::vector<uint8_t>& AOut)
{
    TZelJpegHuffman rewrite;
    return rewrite.Count(AIn, ASize, true) && rewrite.Write(AIn, ASize, AOut);
}

TZelJpegHuffman::TParse TZelJpegHuffman::Parse(const uint8_t* AIn, size_t ASize)
{
    TState& st = *FState;
    if (ASize < 2)
        return jpMore;
    if (AIn[0] != 0xFF || AIn[1] != 0xD8)
        return jpRefused;
    struct TFrameComponent {
        int Id, H, V;
    };
    std::vector<TFrameComponent> frame;
    int width = 0, height = 0;
    st.Segments.clear();
    st.TableOrder.clear();
    st.TablesAt = SIZE_MAX;
    for (TTable& t : st.Tables)
        t = TTable();
    size_t pos = 2;
    for (;;) {
        if (pos >= ASize)
            return jpMore;
        if (AIn[pos] != 0xFF)
            return jpRefused;
        const size_t markerAt = pos;
        while (pos < ASize && AIn[pos] == 0xFF)
            ++pos;
        if (pos + 3 > ASize)
            return jpMore;
        const uint8_t marker = AIn[pos++];
        const size_t length = size_t(AIn[pos]) << 8 | AIn[pos + 1];
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0 ||
            length < 2)
            return jpRefused;
        if (pos + length > ASize)
            return jpMore;
        const uint8_t* seg = AIn + pos + 2;
        const size_t segLength = length - 2;
        const size_t next = pos + length;
        if (marker == 0xC4) { // DHT: not kept, the new tables take their place
            if (st.TablesAt == SIZE_MAX)
                st.TablesAt = st.Segments.size();
            size_t at = 0;
            while (at < segLength) {
                if (at + 17 > segLength)
                    return jpRefused;
                const int cls = seg[at] >> 4, index = seg[at] & 15;
                if (cls > 1 || index > 3)
                    return jpRefused;
                const int slot = cls * 4 + index;
                TTable& t = st.Tables[size_t(slot)];
                t = TTable();
                t.Defined = true;
                t.Ac = cls == 1;
                int count = 0;
                for (int len = 1; len <= 16; ++len)
                    count += t.Bits[len] = seg[at + size_t(len)];
                at += 17;
                if (count > 256 || at + size_t(count) > segLength)
                    return jpRefused;
                std::copy(seg + at, seg + at + count, t.Values.begin());
                t.Count = count;
                at += size_t(count);
                if (!Derive(t))
                    return jpRefused;
                if (std::find(st.TableOrder.begin(), st.TableOrder.end(), slot) == st.TableOrder.end())
                    st.TableOrder.push_back(slot);
            }
            pos = next;
            continue;
        }
        if (marker == 0xC0 || marker == 0xC1) {
            if (!frame.empty() || segLength < 6 || seg[0] != 8)
                return jpRefused;
            height = seg[1] << 8 | seg[2];
            width = seg[3] << 8 | seg[4];
            const int count = seg[5];
            if (width < 1 || height < 1 || count < 1 || count > 4 || segLength != 6 + size_t(count) * 3)
                return jpRefused;
            for (int i = 0; i < count; ++i) {
                const uint8_t* c = seg + 6 + i * 3;
                const int h = c[1] >> 4, v = c[1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return jpRefused;
                frame.push_back({c[0], h, v});
            }
        } else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC8) {
            return jpRefused; // progressive, lossless, hierarchical or arithmetic coding
        } else if (marker == 0xDD) {
            if (segLength != 2 || seg[0] != 0 || seg[1] != 0)
                return jpRefused; // restart markers in the data
        } else if (marker == 0xDA) {
            if (frame.empty() || segLength < 1)
                return jpRefused;
            const int count = seg[0];
            if (count < 1 || count > 4 || segLength != 4 + size_t(count) * 2)
                return jpRefused;
            const uint8_t* tail = seg + 1 + count * 2;
            if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
                return jpRefused;
            int hMax = 1, vMax = 1;
            for (const TFrameComponent& c : frame) {
                hMax = std::max(hMax, c.H);
                vMax = std::max(vMax, c.V);
            }
            st.Mcu.clear();
            st.Used.fill(false);
            for (int i = 0; i < count; ++i) {
                const uint8_t* c = seg + 1 + i * 2;
                const auto f = std::find_if(frame.begin(), frame.end(), [&](const auto& AF) { return AF.Id == c[0]; });
                const int dc = c[1] >> 4, ac = c[1] & 15;
                if (f == frame.end() || dc > 3 || ac > 3 || !st.Tables[size_t(dc)].Defined ||
                    !st.Tables[size_t(4 + ac)].Defined)
                    return jpRefused;
                st.Used[size_t(dc)] = st.Used[size_t(4 + ac)] = true;
                TScanBlock block{&st.Tables[size_t(dc)], &st.Tables[size_t(4 + ac)]};
                if (count == 1) { // one component: its blocks in rows, whatever its sampling
                    const int64_t w = (int64_t(width) * f->H + hMax - 1) / hMax;
                    const int64_t h = (int64_t(height) * f->V + vMax - 1) / vMax;
                    st.Mcus = ((w + 7) / 8) * ((h + 7) / 8);
                    st.Mcu.push_back(block);
                } else {
                    st.Mcu.insert(st.Mcu.end(), size_t(f->H * f->V), block);
                }
            }
            if (count > 1) {
                if (st.Mcu.size() > 10)
                    return jpRefused;
                st.Mcus = ((width + 8 * hMax - 1) / (8 * hMax)) * int64_t((height + 8 * vMax - 1) / (8 * vMax));
            }
            st.ScanHeader = markerAt;
            st.Data = next;
            return jpParsed;
        }
        st.Segments.emplace_back(markerAt, next);
        pos = next;
    }
}

bool TZelJpegHuffman::Count(const uint8_t* AIn, size_t ASize, bool AComplete)
{
    TState& st = *FState;
    if (st.Failed || st.Counted)
        return !st.Failed;
    if (!st.Parsed) {
        switch (Parse(AIn, ASize)) {
        case jpParsed: st.Parsed = true; break;
        case jpMore: st.Failed = AComplete; return !st.Failed;
        case jpRefused: st.Failed = true; return false;
        }
        st.Read.Pos = st.Data;
        st.Mid = st.Mcus >= FSplitFrom ? st.Mcus / 2 : 0;
    }
    const uint8_t* end = AIn + ASize;
    if (AComplete) {
        // The data runs to the first marker: an 0xFF not followed by a stuffed zero.
        const uint8_t* stop = ScanEnd(AIn, ASize);
        if (!stop || size_t(stop - AIn) < st.Read.Pos) {
            st.Failed = true;
            return false;
        }
        end = stop;
    }
    if (st.Mid > 0 && !st.MidTaken) {
        const TPassEnd half = Pass<false>(AIn, end, AComplete, st.Mcu, st.Mcus, st.Mid, st.Read, nullptr);
        if (half == peDamaged) {
            st.Failed = true;
            return false;
        }
        if (st.Read.Mcu < st.Mid)
            return true;
        st.MidTaken = true;
        st.MidRead = st.Read;
        for (size_t i = 0; i < st.Tables.size(); ++i)
            st.MidFreq[i] = st.Tables[i].Freq;
    }
    const TPassEnd result = Pass<false>(AIn, end, AComplete, st.Mcu, st.Mcus, st.Mcus, st.Read, nullptr);
    st.Failed = result == peDamaged;
    st.Counted = result == peDone;
    return !st.Failed;
}

const uint8_t* TZelJpegHuffman::ScanEnd(const uint8_t* AIn, size_t ASize) const
{
    const uint8_t* end = AIn + ASize;
    const uint8_t* stop = AIn + FState->Data;
    for (;;) {
        stop = static_cast<const uint8_t*>(std::memchr(stop, 0xFF, size_t(end - stop)));
        if (!stop || stop + 1 >= end)
            return nullptr;
        if (stop[1] != 0)
            break;
        stop += 2;
    }
    // Only the end of the image may follow: a second scan or a restart marker is not taken.
    const uint8_t* after = stop;
    while (after < end && *after == 0xFF)
        ++after;
    return after < end && *after == 0xD9 ? stop : nullptr;
}

bool TZelJpegHuffman::Write(const uint8_t* AIn, size_t ASize, std::vector<uint8_t>& AOut)
{
    TState& st = *FState;
    if (!st.Counted || st.Failed)
        return false;
    const uint8_t* stop = ScanEnd(AIn, ASize);
    if (!stop)
        return false;
    std::vector<uint8_t> dht;
    for (int slot : st.TableOrder) {
        if (!st.Used[size_t(slot)])
            continue;
        // The file's table still decodes the second pass; only its codes become the new ones.
        TTable& file = st.Tables[size_t(slot)];
        TTable t;
        t.Freq = file.Freq;
        if (!BuildOptimal(t))
            return false;
        file.Code = t.Code;
        file.Size = t.Size;
        dht.push_back(0xFF);
        dht.push_back(0xC4);
        Put16(dht, 2 + 1 + 16 + t.Count);
        dht.push_back(uint8_t((slot / 4) << 4 | (slot % 4)));
        dht.insert(dht.end(), t.Bits.begin() + 1, t.Bits.end());
        dht.insert(dht.end(), t.Values.begin(), t.Values.begin() + t.Count);
    }
    AOut.clear();
    AOut.reserve(ASize + 4096);
    AOut.insert(AOut.end(), AIn, AIn + 2);
    for (size_t i = 0; i <= st.Segments.size(); ++i) {
        if (i == std::min(st.TablesAt, st.Segments.size()))
            AOut.insert(AOut.end(), dht.begin(), dht.end());
        if (i < st.Segments.size())
            AOut.insert(AOut.end(), AIn + st.Segments[i].first, AIn + st.Segments[i].second);
    }
    AOut.insert(AOut.end(), AIn + st.ScanHeader, AIn + st.Data);
    TReadState read;
    read.Pos = st.Data;
    if (!st.MidTaken) {
        if (Pass<true>(AIn, stop, true, st.Mcu, st.Mcus, st.Mcus, read, &AOut) != peDone)
            return false;
    } else {
        // The halves are coded side by side. The first half's length in bits follows from its counts and the new
        // code lengths, so the second starts at the right place within its first byte; the byte the halves share is
        // put together afterwards (it alone may need a stuffed zero that neither half saw).
        int64_t bits = st.MidRead.Extra;
        for (size_t i = 0; i < st.Tables.size(); ++i)
            if (st.Used[i])
                for (size_t symbol = 0; symbol < 256; ++symbol)
                    bits += st.MidFreq[i][symbol] * st.Tables[i].Size[symbol];
        const int shared = int(bits % 8);
        std::vector<uint8_t> second;
        TPassEnd firstEnd = peDamaged, secondEnd = peDamaged;
        TReadState secondRead = st.MidRead;
        TWriteTail tail;
        ZelParallelFor(2, int64_t(stop - AIn), [&](int AFirst, int ALast) {
            for (int half = AFirst; half <= ALast; ++half)
                if (half == 0)
                    firstEnd = Pass<true>(AIn, stop, true, st.Mcu, st.Mcus, st.Mid, read, &AOut, 0, &tail);
                else
                    secondEnd = Pass<true>(AIn, stop, true, st.Mcu, st.Mcus, st.Mcus, secondRead, &second, shared);
        });
        if (firstEnd != peDone || secondEnd != peDone || tail.Bits != shared || second.empty())
            return false;
        size_t from = 0;
        if (shared) {
            const uint8_t byte = uint8_t(tail.Value << (8 - shared) | second[0]);
            AOut.push_back(byte);
            if (byte == 0xFF)
                AOut.push_back(0);
            from = 1;
        }
        AOut.insert(AOut.end(), second.begin() + std::ptrdiff_t(from), second.end());
    }
    AOut.insert(AOut.end(), stop, AIn + ASize);
    return true;
}

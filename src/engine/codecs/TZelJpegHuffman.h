#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Gives a baseline JPEG file Huffman tables made for its own symbols, without decoding it to coefficients.
//
// libjpeg makes optimal tables by keeping every quantized coefficient of the picture until all are known (two bytes
// a coefficient: 48 MB for 16 megapixels) and gathering their statistics in a second pass. The encoder here writes
// the file with the standard tables instead, which needs no such buffer, and this rewrites the entropy-coded data:
// one pass counts the symbols, the tables are built from the counts as the JPEG standard's annex K builds them (the
// construction libjpeg uses, ties included), and a second pass codes every symbol again with its new code, its
// extra bits unchanged. The coefficients, so the pixels, are the same, and the file is the one libjpeg writes with
// optimal tables, byte for byte.
//
// Files taken: 8-bit sequential Huffman (SOF0, SOF1) with one scan of up to four components and no restart
// interval. Anything else (progressive, arithmetic, several scans, damaged data) is refused.
class TZelJpegHuffman
{
public:
    // Writes the rewritten file to AOut (replacing its content). False, AOut then undefined, when AIn is not a file
    // this takes.
    static bool Optimize(const uint8_t* AIn, size_t ASize, std::vector<uint8_t>& AOut);

    // The same in steps, for a file still being written (by another thread): Count with the first ASize bytes, as
    // many times as more of them are there, then once with AComplete; Write once the file is complete. The first
    // pass so runs while the encoder still works. Bytes given once must not change. False: not a file this takes (no
    // further call then succeeds).
    // A scan of ASplitFrom MCUs or more is coded again in two halves side by side (counted in the first pass).
    explicit TZelJpegHuffman(int64_t ASplitFrom = int64_t(1) << 13);
    ~TZelJpegHuffman();
    bool Count(const uint8_t* AIn, size_t ASize, bool AComplete);
    bool Write(const uint8_t* AIn, size_t ASize, std::vector<uint8_t>& AOut);

private:
    enum TParse { jpParsed, jpMore, jpRefused };
    struct TState;
    TParse Parse(const uint8_t* AIn, size_t ASize);
    const uint8_t* ScanEnd(const uint8_t* AIn, size_t ASize) const;
    std::unique_ptr<TState> FState;
    int64_t FSplitFrom;
};

#pragma once

#include <QImage>

#include <cstddef>

// Pixel memory of large images.
//
// A 16-megapixel picture is 64 MB: touched for the first time in 4 KB pages, it costs sixteen thousand page faults,
// which on virtual machines weigh as much as decoding it. Large buffers are asked to come in transparent huge pages
// (2 MB) instead, where the system offers them on request.
//
// A page painted for output makes and drops several bitmaps of a few megabytes for every layer (the decoded photo,
// the slot, its contour, its shadow); fresh memory for each would fault again every time. Buffers of pixel images
// made here go back to a small process-wide pool when their last image lets go of them, and the next image of about
// the same size takes one from there: scratch bitmaps are reused across layers. The pool keeps at most
// PoolLimitBytes and is safe to use from any thread.

// A new image of AWidth x AHeight in Format_ARGB32 whose pixels are not initialised (callers write every one), or
// with AZeroed all 0 (fresh memory from the system is zero already and is then left untouched until it is written,
// rather than cleared page by page up front); null when the memory could not be had.
QImage NewPixelImage(int AWidth, int AHeight, bool AZeroed = false);

// Asks for huge pages over the whole 2 MB blocks of [AData, AData + ASize) that no one has touched yet; a no-op
// for small buffers and on systems without them.
void AdviseHugePages(void* AData, size_t ASize);

// Frees every buffer the pool keeps: called when a burst of work that reuses scratch bitmaps (a page painted for
// output) is over, so that what follows (the page's encoding) does not run beside memory kept for nothing.
void ReleasePixelPool();

// While one lives (on any thread), ReleasePixelPool keeps the buffers; the last one to go frees them. Work that
// paints many pages in a row (an export) holds the pool, so the next page reuses the buffers of the page before
// instead of faulting in fresh memory.
class TZelPixelPoolHold
{
public:
    TZelPixelPoolHold();
    ~TZelPixelPoolHold();
    TZelPixelPoolHold(const TZelPixelPoolHold&) = delete;
    TZelPixelPoolHold& operator=(const TZelPixelPoolHold&) = delete;
};

// What the pool may keep, and the smallest buffer it takes.
constexpr size_t PixelPoolLimitBytes = size_t(32) << 20;
constexpr size_t PixelPoolMinBytes = size_t(1) << 20;

#pragma once

#include <QImage>

// Pixel memory of large images. A 16-megapixel picture is 64 MB: touched for the first time in 4 KB pages, it costs
// sixteen thousand page faults, which on virtual machines weigh as much as decoding it. Large buffers are asked to
// come in transparent huge pages (2 MB) instead, where the system offers them on request; elsewhere nothing changes.

// A new image of AWidth x AHeight in Format_ARGB32 whose pixels are not initialised (callers write every one);
// null when the memory could not be had.
QImage NewPixelImage(int AWidth, int AHeight);

// Asks for huge pages over the whole 2 MB blocks of [AData, AData + ASize) that no one has touched yet; a no-op
// for small buffers and on systems without them.
void AdviseHugePages(void* AData, size_t ASize);

#include "ZelPixelMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t HugePage = size_t(2) << 20;
// Below a few huge pages the saving is small and the rounding wastes a large part of the buffer.
constexpr size_t MinAdvised = 4 * HugePage;
} // namespace

void AdviseHugePages(void* AData, size_t ASize)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!AData || ASize < MinAdvised)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(AData) + HugePage - 1) & ~(HugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(AData) + ASize) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only: failure changes nothing
#else
    (void)AData;
    (void)ASize;
#endif
}

QImage NewPixelImage(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    if (!image.isNull())
        AdviseHugePages(image.bits(), size_t(image.sizeInBytes()));
    return image;
}

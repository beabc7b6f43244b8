#include "ZelPixelMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t HugePage = size_t(2) << 20;

struct TBlock {
    void* Data;
    size_t Bytes;
};

// Free buffers waiting for an image of about their size. Function-local, so it outlives every static image.
class TPixelPool
{
public:
    // A free buffer of at least ABytes and not much more (so a small image does not hold a large buffer), or
    // {null, 0}.
    TBlock Take(size_t ABytes)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        size_t best = FFree.size();
        for (size_t i = 0; i < FFree.size(); ++i)
            if (FFree[i].Bytes >= ABytes && FFree[i].Bytes <= ABytes + ABytes / 4 &&
                (best == FFree.size() || FFree[i].Bytes < FFree[best].Bytes))
                best = i;
        if (best == FFree.size())
            return {nullptr, 0};
        const TBlock block = FFree[best];
        FKept -= block.Bytes;
        FFree.erase(FFree.begin() + std::ptrdiff_t(best));
        return block;
    }

    // Keeps ABlock, dropping the oldest buffers beyond the limit.
    void Give(TBlock ABlock)
    {
        std::vector<void*> dropped;
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FFree.push_back(ABlock);
            FKept += ABlock.Bytes;
            while (FKept > PixelPoolLimitBytes) {
                FKept -= FFree.front().Bytes;
                dropped.push_back(FFree.front().Data);
                FFree.erase(FFree.begin());
            }
        }
        for (void* data : dropped)
            std::free(data);
    }

    void Release()
    {
        std::vector<TBlock> free;
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            free.swap(FFree);
            FKept = 0;
        }
        for (const TBlock& block : free)
            std::free(block.Data);
    }

private:
    std::mutex FMutex;
    std::vector<TBlock> FFree;
    size_t FKept = 0;
};

TPixelPool& Pool()
{
    static TPixelPool* pool = new TPixelPool; // never destroyed: images may be released during exit
    return *pool;
}

// The QImage cleanup of pooled buffers: AInfo is the TBlock, made with the buffer.
void ReturnBuffer(void* AInfo)
{
    auto* block = static_cast<TBlock*>(AInfo);
    Pool().Give(*block);
    delete block;
}

} // namespace

std::atomic<int> GPoolHolds{0};

void ReleasePixelPool()
{
    if (GPoolHolds.load() == 0)
        Pool().Release();
}

TZelPixelPoolHold::TZelPixelPoolHold()
{
    ++GPoolHolds;
}

TZelPixelPoolHold::~TZelPixelPoolHold()
{
    if (--GPoolHolds == 0)
        Pool().Release();
}

void AdviseHugePages(void* AData, size_t ASize)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!AData || ASize < HugePage)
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

namespace {

// Memory for pixels about to be written. From a huge page up, it starts on a huge page's boundary, so that every
// whole 2 MB of it can be one: a slot's bitmap of a few megabytes faults a few times instead of a thousand.
void* NewUnzeroed(size_t ABytes)
{
#if defined(__linux__)
    if (ABytes >= HugePage) {
        void* data = nullptr;
        return posix_memalign(&data, HugePage, ABytes) == 0 ? data : nullptr;
    }
#endif
    return std::malloc(ABytes);
}

} // namespace

QImage NewPixelImage(int AWidth, int AHeight, bool AZeroed)
{
    if (AWidth <= 0 || AHeight <= 0)
        return QImage();
    const size_t bytes = size_t(AWidth) * size_t(AHeight) * 4;
    if (bytes < PixelPoolMinBytes || bytes / 4 / size_t(AWidth) != size_t(AHeight)) {
        QImage image(AWidth, AHeight, QImage::Format_ARGB32);
        if (!image.isNull() && AZeroed)
            image.fill(0u);
        return image;
    }
    TBlock taken = Pool().Take(bytes);
    if (taken.Data) {
        if (AZeroed)
            std::memset(taken.Data, 0, bytes);
    } else {
        // calloc leaves memory fresh from the system as it is (zero), without touching it.
        taken = {AZeroed ? std::calloc(bytes, 1) : NewUnzeroed(bytes), bytes};
        if (!taken.Data)
            return QImage();
        AdviseHugePages(taken.Data, bytes);
    }
    void* data = taken.Data;
    auto* block = new TBlock(taken);
    QImage image(static_cast<uchar*>(data), AWidth, AHeight, qsizetype(AWidth) * 4, QImage::Format_ARGB32,
                 ReturnBuffer, block);
    if (image.isNull()) {
        delete block;
        std::free(data);
    }
    return image;
}

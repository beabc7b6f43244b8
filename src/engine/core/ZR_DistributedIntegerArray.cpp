/*
 * Chunked array storage: the constructor rounds the portion up to a multiple of 4 bytes, SetLength
 * grows by appending calloc'd chunks and shrinks by dropping trailing ones, and chunks are
 * released with std::free to match calloc.
 */
#include "ZR_DistributedIntegerArray.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Example: APortion 10 gives (13 / 4) * 4 = 12 bytes, so 3 elements per chunk; APortion 0 or
// negative gives 4 bytes.
ZR_DistributedIntegerArray::ZR_DistributedIntegerArray(int64_t ALength, int APortion)
    : FPortion(std::max(4, (APortion + 3) / 4 * 4)), FPerChunk(FPortion / 4)
{
    SetLength(ALength);
}

void ZR_DistributedIntegerArray::TFree::operator()(int32_t* AChunk) const
{
    std::free(AChunk);
}

ZR_DistributedIntegerArray::~ZR_DistributedIntegerArray()
{
    SetLength(0);
}

void ZR_DistributedIntegerArray::SetLength(int64_t ALength)
{
    ALength = std::max<int64_t>(0, ALength);
    // Rounded up: with 3 per chunk, length 7 needs 3 chunks.
    const size_t chunks = size_t((ALength + FPerChunk - 1) / FPerChunk);
    while (FData.size() < chunks) {
        // calloc: the allocator hands out fresh memory already zeroed without clearing it again.
        auto* chunk = static_cast<int32_t*>(std::calloc(size_t(FPerChunk), sizeof(int32_t)));
        if (!chunk)
            throw std::bad_alloc();
        FData.emplace_back(chunk);
    }
    FData.resize(chunks);
    // Elements dropped and taken back read as 0 again.
    if (ALength > FLength && FLength > 0 && !FData.empty()) {
        // Only the old last chunk can hold stale values left by an earlier shrink; later chunks
        // are fresh. Example: old length 5, 3 per chunk, so elements 5 up to min(ALength, 6) are
        // zeroed.
        const int64_t last = std::min(ALength, (FLength + FPerChunk - 1) / FPerChunk * FPerChunk);
        for (int64_t i = FLength; i < last; ++i)
            Set(i, 0);
    }
    FLength = ALength;
}

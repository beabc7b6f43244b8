#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// An array of 32-bit integers kept in equal chunks of FPortion bytes, so that no single allocation exceeds one
// chunk however long the array is: element i lives in chunk (4 * i) div FPortion at byte (4 * i) mod FPortion.
// New elements read as 0.
class ZR_DistributedIntegerArray
{
public:
    // APortion in bytes: a positive multiple of 4 (other values are rounded up to one).
    explicit ZR_DistributedIntegerArray(int64_t ALength = 0, int APortion = 65536);
    ZR_DistributedIntegerArray(const ZR_DistributedIntegerArray&) = delete;
    ZR_DistributedIntegerArray& operator=(const ZR_DistributedIntegerArray&) = delete;
    ~ZR_DistributedIntegerArray();

    int64_t Length() const { return FLength; }
    // Appends zero-filled chunks until they hold ALength elements, frees the chunks beyond the last one needed.
    void SetLength(int64_t ALength);

    int32_t Get(int64_t AIndex) const { return FData[size_t(AIndex / FPerChunk)][size_t(AIndex % FPerChunk)]; }
    void Set(int64_t AIndex, int32_t AValue) { FData[size_t(AIndex / FPerChunk)][size_t(AIndex % FPerChunk)] = AValue; }
    // Elements per chunk; the run of elements from AIndex to the end of its chunk is contiguous at Address(AIndex).
    int64_t PerChunk() const { return FPerChunk; }
    int32_t* Address(int64_t AIndex) { return FData[size_t(AIndex / FPerChunk)].get() + AIndex % FPerChunk; }
    const int32_t* Address(int64_t AIndex) const
    {
        return FData[size_t(AIndex / FPerChunk)].get() + AIndex % FPerChunk;
    }

private:
    struct TFree {
        void operator()(int32_t* AChunk) const;
    };
    std::vector<std::unique_ptr<int32_t[], TFree>> FData;
    int FPortion;
    int64_t FPerChunk;
    int64_t FLength = 0;
};

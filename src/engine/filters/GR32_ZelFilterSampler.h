#pragma once

#include "GR32.h"

#include <cstdint>
#include <functional>

class TBitmap32;

// The reverse-mapping draw of the distortion filters. Every pixel (x, y) of ADest asks AMap where its centre
// (x + 0.5, y + 0.5) comes from in ASource (continuous coordinates, pixel i covering i..i + 1) and takes ASource's
// sample there through ASource's resampler and pixel access mode. A pixel whose source point lies outside ASource
// is left as it is, except with pamWrap, where every point has a source. ADest and ASource must be distinct bitmaps
// of the same size. Rows are shared among the cores; AMap must therefore be safe to call from several threads.
using TFilterReverseMap = std::function<void(double AX, double AY, double& ASourceX, double& ASourceY)>;
void FilterReverseMap(TBitmap32& ADest, const TBitmap32& ASource, const TFilterReverseMap& AMap);

// A uniform random number in [0, 1) that depends only on its three arguments (a counter-based generator), so that a
// seeded distortion gives the same picture however its rows are shared among threads.
double FilterRandom(uint64_t ASeed, uint64_t AIndex, uint32_t AStream);

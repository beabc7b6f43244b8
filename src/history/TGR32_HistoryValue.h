#pragma once

#include "TGR32_HistoryRef.h"

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

// One recorded value of a history step. std::monostate is "none": what GetValue gives outside undo and redo.
// Object references are typed handles, never pointers squeezed into integers.
// Values compare equal when they hold the same alternative with equal contents (a NaN float is unequal to itself).
using TGR32_HistoryValue =
    std::variant<std::monostate, int64_t, bool, float, double, QString, std::vector<int64_t>, TGR32_HistoryRef>;

inline bool HistoryValueIsNone(const TGR32_HistoryValue& AValue)
{
    return std::holds_alternative<std::monostate>(AValue);
}

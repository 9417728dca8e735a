/*
 * Works out the value range a numeric control can hold. It joins the control's own min and max
 * with the limits of the firmware constant type that its value is written into. type_limits gives
 * those limits as doubles, and held_range maps them back to control values by undoing value *
 * scale + offset.
 */
#include "platform/ui/uir.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace uir {

namespace {

template <class T> constexpr std::pair<double, double> limits_of() {
    return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

std::pair<double, double> type_limits(CType t) {
    switch (t) {
    case CType::UInt8:
        return limits_of<uint8_t>();
    case CType::Int8:
        return limits_of<int8_t>();
    case CType::UInt16:
        return limits_of<uint16_t>();
    case CType::Int16:
        return limits_of<int16_t>();
    case CType::UInt32:
        return limits_of<uint32_t>();
    case CType::Int32:
        return limits_of<int32_t>();
    case CType::None:
        break;
    }
    // CType::None gives infinite bounds.
    return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
}

} // namespace

Range held_range(const Control& c) {
    if (c.firmware.type == CType::None) return {c.min, c.max, c.range_check};
    const auto [lo, hi] = type_limits(c.firmware.type);
    // For UInt8 with scale 2 and offset 10: (0 - 10) / 2 = -5 and (255 - 10) / 2 = 122.5. A
    // firmware-backed control always checks its range.
    Range r{(lo - c.firmware.offset) / c.firmware.scale,
            (hi - c.firmware.offset) / c.firmware.scale, true};
    // min == max means the control has no range of its own, so the type's range stands. An own [0,
    // 100] narrows [-5, 122.5] to [0, 100].
    if (c.min != c.max) {
        r.min = std::max(r.min, c.min);
        r.max = std::min(r.max, c.max);
    }
    return r;
}

} // namespace uir

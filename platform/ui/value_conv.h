#pragma once
// Conversions between the value types of controls and cells. A number is stored as a double,
// which holds every value of the integral control types exactly.
//
// Rules, as C++ converts: an integral value into an integral type wraps modulo 2^n (so an
// unsigned 0xFFFFFFFF into an int control is -1, and reads back as 0xFFFFFFFF unsigned); an
// integral value into a double is exact; a double into an integral type truncates toward zero.
// Where C++ leaves a double-to-integral conversion undefined, the value saturates at the
// type's limits and NaN becomes 0.
#include "platform/ui/uir.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace ui {

template <class To, class From> To convert_number(From v) {
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        if (std::isnan(v)) return 0;
        const double t = std::trunc(static_cast<double>(v));
        if (t <= static_cast<double>(std::numeric_limits<To>::min()))
            return std::numeric_limits<To>::min();
        if (t >= static_cast<double>(std::numeric_limits<To>::max()))
            return std::numeric_limits<To>::max();
        return static_cast<To>(t);
    } else {
        return static_cast<To>(v);
    }
}

inline bool is_numeric(uir::ValueType t) {
    return t != uir::ValueType::None && t != uir::ValueType::Text;
}

// v converted into type t (numeric), as a double.
template <class From> double store_as(uir::ValueType t, From v) {
    switch (t) {
    case uir::ValueType::Int:
        return convert_number<int>(v);
    case uir::ValueType::UChar:
        return convert_number<unsigned char>(v);
    case uir::ValueType::SChar:
        return convert_number<signed char>(v);
    case uir::ValueType::UInt:
        return convert_number<unsigned int>(v);
    default:
        return convert_number<double>(v);
    }
}

// A number stored for type t, read as To.
template <class To> To load_as(uir::ValueType t, double stored) {
    switch (t) {
    case uir::ValueType::Int:
        return convert_number<To>(static_cast<int>(stored));
    case uir::ValueType::UChar:
        return convert_number<To>(static_cast<unsigned char>(stored));
    case uir::ValueType::SChar:
        return convert_number<To>(static_cast<signed char>(stored));
    case uir::ValueType::UInt:
        return convert_number<To>(static_cast<unsigned int>(stored));
    default:
        return convert_number<To>(stored);
    }
}

// The C++ type that stands for a value type, for the typed overloads.
template <class T> constexpr uir::ValueType value_type_of() {
    if constexpr (std::is_same_v<T, int>)
        return uir::ValueType::Int;
    else if constexpr (std::is_same_v<T, unsigned char>)
        return uir::ValueType::UChar;
    else if constexpr (std::is_same_v<T, signed char>)
        return uir::ValueType::SChar;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return uir::ValueType::UInt;
    else
        return uir::ValueType::Double;
}

} // namespace ui

#pragma once
// A numeric control's value as text and back, always in the C locale (a point before the
// decimals, no group separators), whatever the desktop's locale.
//
// Decimal: integral types as integers, doubles with `precision` digits after the point.
// Hexadecimal: upper-case digits without prefix, integral types in their own width (an
// unsigned char 0x0C is "0C", an int -1 is "FFFFFFFF", an int 24 is "18"); parsing takes an
// optional "0x".
#include "platform/ui/uir.h"

#include <QString>

#include <optional>

namespace qtfe {

struct NumberFormat {
    uir::ValueType type = uir::ValueType::Double;
    uir::Format format = uir::Format::Decimal;
    int precision = 0;
};

QString format_number(double value, const NumberFormat& f);

// The value typed, exact in the control's type, or nothing when the text is no number of
// that type (a fraction for an integral type, a non-finite number, garbage). A decimal
// integer outside the type's range is returned as typed: the model saturates it. A
// hexadecimal one wider than the type saturates at all ones, then reads in the type's width.
std::optional<double> parse_number(const QString& text, const NumberFormat& f);

} // namespace qtfe

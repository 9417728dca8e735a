#pragma once
// Conversion of a computed double to an integer of the generated files.
#include "platform/ui/value_conv.h"

// Truncation toward zero, saturating at the limits of T so that an absurd setting cannot
// overflow the conversion; NaN gives 0.
template <typename T> T truncate_to(double x) {
    return ui::convert_number<T>(x);
}

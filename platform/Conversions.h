#pragma once

#include <cstdint>

#include "platform/Export.h"

namespace zuno {

// Conversions as the language the modules were written in performs them: to the nearest
// integer, halves to the even neighbour; out-of-range values and NaN raise overflow (6).
ZUNO_API int32_t ToLong(double value);
ZUNO_API int16_t ToInteger(double value);

// Checked division: a zero divisor raises division by zero (11), a non-finite quotient overflow (6).
ZUNO_API double Divide(double numerator, double denominator);
// Integer division "\": both operands rounded to integers first, quotient truncated toward zero.
ZUNO_API int32_t IntDivide(double numerator, double denominator);

}  // namespace zuno

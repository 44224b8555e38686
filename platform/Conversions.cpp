/*
 * Turns doubles into integers and divides them, raising a numbered error where plain C++ would
 * give infinity, NaN or undefined behaviour. Integer results pass through RoundChecked, and
 * IntDivide builds on ToLong.
 */
#include "platform/Conversions.h"

#include <cmath>
#include <limits>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

// Nearest integer, halves to the even neighbour, independent of the FPU rounding mode.
double RoundHalfEven(double value) {
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    // 2.5 stays at 2 since 2 is even; -2.5 has floor -3, which is odd, and becomes -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <class Int>
Int RoundChecked(double value) {
    if (!std::isfinite(value)) Raise(ErrorNumbers::kOverflow);
    double rounded = RoundHalfEven(value);
    // The rounded value is tested, so 2147483647.4 fits a 32-bit result while 2147483647.5 rounds
    // to 2147483648 and raises.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        Raise(ErrorNumbers::kOverflow);
    return static_cast<Int>(rounded);
}

}  // namespace

int32_t ToLong(double value) { return RoundChecked<int32_t>(value); }

int16_t ToInteger(double value) { return RoundChecked<int16_t>(value); }

double Divide(double numerator, double denominator) {
    if (denominator == 0.0) Raise(ErrorNumbers::kDivisionByZero);
    double quotient = numerator / denominator;
    if (!std::isfinite(quotient)) Raise(ErrorNumbers::kOverflow);
    return quotient;
}

int32_t IntDivide(double numerator, double denominator) {
    int32_t n = ToLong(numerator);
    int32_t d = ToLong(denominator);
    // Tested after rounding: a divisor of 0.5 has become 0 and raises.
    if (d == 0) Raise(ErrorNumbers::kDivisionByZero);
    // The one quotient that does not fit: -2147483648 \ -1.
    if (n == std::numeric_limits<int32_t>::min() && d == -1) Raise(ErrorNumbers::kOverflow);
    return n / d;
}

}  // namespace zuno

#pragma once

// The leading decimal digits of a long double, the ground of every float-to-text form.

#include <array>
#include <optional>

namespace zeadc {

// The first `count` significant digits of a positive finite number, rounded to nearest with
// ties to even on its exact binary value: the digits and exponent "%.*Le" writes.
struct DecimalDigits {
    static constexpr int kMaxCount = 18;
    std::array<char, kMaxCount> digits{};  // '0'..'9', the first never '0'
    int count = 0;
    int exponent = 0;  // digits[0] is worth 10^exponent
};

// `significant` lies in 1..18, `magnitude` is finite and above zero.
DecimalDigits decimalDigits(long double magnitude, int significant);

// The same in integer arithmetic, for magnitudes from about 1e-38 to 1e45; nothing where the
// exact quotient would not fit (and for subnormal numbers).
std::optional<DecimalDigits> decimalDigitsByIntegers(long double magnitude, int significant);

// The same from the C library's printf: slow, but for every magnitude.
DecimalDigits decimalDigitsByPrintf(long double magnitude, int significant);

}  // namespace zeadc

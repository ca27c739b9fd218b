#pragma once

// The extended-precision maths of the formula language beyond the four operations: the
// functions as the language defines them at the edges of their ranges, and the power rule.
// Inline, for the interpreter's loop.

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

namespace zeadc::extended {

inline constexpr long double kHalfPi = std::numbers::pi_v<long double> / 2;
// Beyond this magnitude the trigonometric argument has no fractional digits left.
inline constexpr long double kTrigLimit = 9223372036854775808.0L;  // 2^63

// Whole exponents and finite values are told from the bits of the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended format");

inline long double invalidOperation() {
    std::feraiseexcept(FE_INVALID);
    return std::numeric_limits<long double>::quiet_NaN();
}

inline long double tangent(long double x) {
    // Where sine and cosine count as 0, their ratio is 0/0.
    if (std::fabs(x) >= kTrigLimit) return invalidOperation();
    return std::tan(x);
}

inline long double sine(long double x) {
    return std::fabs(x) >= kTrigLimit ? 0.0L : std::sin(x);
}
inline long double cosine(long double x) {
    return std::fabs(x) >= kTrigLimit ? 0.0L : std::cos(x);
}

// The hyperbolic functions are taken literally from the two exponentials.
inline long double hyperbolicSine(long double x) {
    return (std::exp(x) - std::exp(-x)) / 2;
}
inline long double hyperbolicCosine(long double x) {
    return (std::exp(x) + std::exp(-x)) / 2;
}
inline long double hyperbolicTangent(long double x) {
    const long double ep = std::exp(x), em = std::exp(-x);
    return (ep - em) / (ep + em);
}
inline long double hyperbolicCotangent(long double x) {
    const long double ep = std::exp(x), em = std::exp(-x);
    return (ep + em) / (ep - em);
}

// The magnitude of y as a count of multiplications when y is a whole number of at most
// 2147483647, else none. Read from the bits, so neither the rounding mode nor the
// precision setting of the x87 unit plays a part, as with a truncation.
inline std::optional<std::uint32_t> wholeMagnitude(long double y) {
    if (!(std::fabs(y) <= 2147483647.0L)) return std::nullopt;
    std::uint64_t significand = 0;  // y = significand * 2^(exponent - 63)
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &y, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&y) + sizeof significand,
                sizeof signAndExponent);
    if (significand == 0) return 0U;
    const int exponent = (signAndExponent & 0x7FFF) - 16383;
    if (exponent < 0) return std::nullopt;   // between 0 and 1
    const int fractionBits = 63 - exponent;  // at least 33 below 2^31
    if ((significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(significand >> fractionBits);
}

// x to the whole power y, n = |y|, by repeated squaring. With kStopAtNonFinite a power
// that left the finite range is returned as it is, since 1/inf would hide the overflow.
template <bool kStopAtNonFinite>
inline long double wholePower(long double x, long double y, std::uint32_t n) {
    if (y == 0) return 1.0L;
    if (x == 0 && y > 0) return 0.0L;
    long double result = 1.0L;
    long double square = x;
    for (;;) {
        if (n & 1U) result *= square;
        n >>= 1;
        if (n == 0) break;
        square *= square;
    }
    if constexpr (kStopAtNonFinite)
        if (!std::isfinite(result)) return result;
    return y < 0 ? 1.0L / result : result;
}

// With kStopAtNonFinite an exponent y*ln(x) outside the finite range is returned as it is,
// since e^-inf would hide the overflow.
template <bool kStopAtNonFinite>
inline long double power(long double x, long double y) {
    if (y == 0) return 1.0L;
    if (x == 0 && y > 0) return 0.0L;
    if (const auto n = wholeMagnitude(y)) return wholePower<kStopAtNonFinite>(x, y, *n);
    const long double exponent = y * std::log(x);
    if constexpr (kStopAtNonFinite)
        if (!std::isfinite(exponent)) return exponent;
    return std::exp(exponent);
}

// A zero, denormal or normal number, told from its bits without touching the x87 unit: an
// exponent of all ones is an infinity or a NaN, and a nonzero exponent without the explicit
// integer bit is an encoding the x87 refuses as an invalid operand.
inline bool isFiniteNumber(const long double& value) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + sizeof significand,
                sizeof signAndExponent);
    const unsigned exponent = signAndExponent & 0x7FFFU;
    if (exponent == 0x7FFFU) return false;
    return exponent == 0 || (significand >> 63) != 0;
}

}  // namespace zeadc::extended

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

#include "formula/FormulaParser.h"

namespace zeadc::extended {

inline constexpr long double kHalfPi = std::numbers::pi_v<long double> / 2;
// Beyond this magnitude the trigonometric argument has no fractional digits left.
inline constexpr long double kTrigLimit = 9223372036854775808.0L;  // 2^63

// Whole exponents and finite values are told from the bits of the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended format");

// Hands an argument to the library straight from memory where it lies there already: one
// the x87 unit stores and the library reads back in parts waits for the store to drain.
// The compiler may not keep a copy of x in a register across this point.
inline void readAgainFromMemory() {
    __asm__ __volatile__("" ::: "memory");
}

// The two parts of an x87 extended value, read from memory.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
};
inline ExtendedBits bitsOf(const long double& value) {
    ExtendedBits bits{};
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.signAndExponent,
                reinterpret_cast<const char*>(&value) + sizeof bits.significand,
                sizeof bits.signAndExponent);
    return bits;
}

inline long double invalidOperation() {
    std::feraiseexcept(FE_INVALID);
    return std::numeric_limits<long double>::quiet_NaN();
}

inline long double tangent(const long double& x) {
    // Where sine and cosine count as 0, their ratio is 0/0.
    if (std::fabs(x) >= kTrigLimit) return invalidOperation();
    readAgainFromMemory();
    return std::tan(x);
}

inline long double sine(const long double& x) {
    if (std::fabs(x) >= kTrigLimit) return 0.0L;
    readAgainFromMemory();
    return std::sin(x);
}
inline long double cosine(const long double& x) {
    if (std::fabs(x) >= kTrigLimit) return 0.0L;
    readAgainFromMemory();
    return std::cos(x);
}

// The hyperbolic functions are taken literally from the two exponentials.
inline long double hyperbolicSine(const long double& x) {
    return (std::exp(x) - std::exp(-x)) / 2;
}
inline long double hyperbolicCosine(const long double& x) {
    return (std::exp(x) + std::exp(-x)) / 2;
}
inline long double hyperbolicTangent(const long double& x) {
    const long double ep = std::exp(x), em = std::exp(-x);
    return (ep - em) / (ep + em);
}
inline long double hyperbolicCotangent(const long double& x) {
    const long double ep = std::exp(x), em = std::exp(-x);
    return (ep + em) / (ep - em);
}

// The magnitude of y as a count of multiplications when y is a whole number of at most
// 2147483647, else none. Read from the bits, so neither the rounding mode nor the
// precision setting of the x87 unit plays a part, as with a truncation.
inline std::optional<std::uint32_t> wholeMagnitude(const long double& y) {
    if (!(std::fabs(y) <= 2147483647.0L)) return std::nullopt;
    const auto [significand, signAndExponent] = bitsOf(y);  // y = significand * 2^(exponent - 63)
    if (significand == 0) return 0U;
    const int exponent = (signAndExponent & 0x7FFF) - 16383;
    if (exponent < 0) return std::nullopt;   // between 0 and 1
    const int fractionBits = 63 - exponent;  // at least 33 below 2^31
    if ((significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(significand >> fractionBits);
}

// x to the power n by repeated squaring, in this order of multiplications.
inline long double repeatedSquaring(long double x, std::uint32_t n) {
    long double result = 1.0L;
    long double square = x;
    for (;;) {
        if (n & 1U) result *= square;
        n >>= 1;
        if (n == 0) break;
        square *= square;
    }
    return result;
}

// x to the whole power y, n = |y|, by repeated squaring.
inline long double wholePower(long double x, long double y, std::uint32_t n) {
    if (y == 0) return 1.0L;
    if (x == 0 && y > 0) return 0.0L;
    const long double result = repeatedSquaring(x, n);
    return y < 0 ? 1.0L / result : result;
}

inline long double power(long double x, const long double& y) {
    if (y == 0) return 1.0L;
    if (x == 0 && y > 0) return 0.0L;
    if (const auto n = wholeMagnitude(y)) return wholePower(x, y, *n);
    return std::exp(y * std::log(x));
}

// The function of the language of this kind at x; 0 for a code of the function range that
// names no function.
inline long double functionOf(NodeKind kind, const long double& x) {
    switch (kind) {
        case NodeKind::Cos:
            return cosine(x);
        case NodeKind::Sin:
            return sine(x);
        case NodeKind::Tg:
            return tangent(x);
        case NodeKind::Ctg:
            return 1.0L / tangent(x);
        case NodeKind::Abs:
            return std::fabs(x);
        case NodeKind::Sgn:
            return x > 0 ? 1.0L : (x < 0 ? -1.0L : 0.0L);
        case NodeKind::Sqrt:
            return std::sqrt(x);
        case NodeKind::Ln:
            return std::log(x);
        case NodeKind::Exp:
            return std::exp(x);
        case NodeKind::ArcSin:
            return std::atan2(x, std::sqrt(1.0L - x * x));
        case NodeKind::ArcCos:
            return std::atan2(std::sqrt(1.0L - x * x), x);
        case NodeKind::ArcTg:
            return std::atan2(x, 1.0L);
        case NodeKind::ArcCtg:
            return kHalfPi - std::atan(x);
        case NodeKind::Sh:
            return hyperbolicSine(x);
        case NodeKind::Ch:
            return hyperbolicCosine(x);
        case NodeKind::Th:
            return hyperbolicTangent(x);
        case NodeKind::Cth:
            return hyperbolicCotangent(x);
        case NodeKind::Heaviside:
            return x >= 0 ? 1.0L : 0.0L;
        default:
            return 0.0L;
    }
}

}  // namespace zeadc::extended

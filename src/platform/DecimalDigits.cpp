#include "platform/DecimalDigits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/CLocale.h"

namespace zeadc {

namespace {

using u64 = std::uint64_t;
// The compilers' 128-bit integer, outside ISO C++.
__extension__ typedef unsigned __int128 u128;

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the integer path reads the x87 extended format");

// The largest power of five below 2^128.
constexpr int kMaxPowerOf5 = 55;

constexpr std::array<u128, kMaxPowerOf5 + 1> powersOf5() {
    std::array<u128, kMaxPowerOf5 + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}
constexpr auto kPowersOf5 = powersOf5();

// 10^0 .. 10^19, the last one below 2^64.
constexpr std::array<u64, 20> powersOf10() {
    std::array<u64, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}
constexpr auto kPowersOf10 = powersOf10();

// A normal long double as mantissa × 2^exponent, the mantissa's top bit set.
struct Binary {
    u64 mantissa;
    int exponent;
};

std::optional<Binary> binaryOf(long double x) {
    // The x87 format: 64 bits of mantissa with its integer bit, then sign and 15-bit exponent.
    u64 mantissa;
    std::uint16_t signAndExponent;
    std::memcpy(&mantissa, &x, sizeof mantissa);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + sizeof mantissa,
                sizeof signAndExponent);
    const int biased = signAndExponent & 0x7FFF;
    if (biased == 0 || biased == 0x7FFF || (mantissa >> 63) == 0) return std::nullopt;
    return Binary{mantissa, biased - 16383 - 63};
}

// floor(log10(2^e)), or one off at the far ends of the long double's exponents (one less
// for some of the largest, one more for some of the smallest): those lie beyond the integer
// path, and where it is used the guess is mended anyway.
int floorLog10OfPowerOf2(int e) {
    return (e * 78913) >> 18;
}

// What the integer quotient leaves off the exact value, against half a unit.
enum class Tail { BelowHalf, Half, AboveHalf };

struct Quotient {
    u64 value;
    Tail tail;
};

// A 192-bit product of a 64-bit and a 128-bit number.
class Wide {
  public:
    Wide(u64 a, u128 b) {
        const u128 low = static_cast<u128>(a) * static_cast<u64>(b);
        const u128 high = static_cast<u128>(a) * static_cast<u64>(b >> 64);
        const u128 middle = (low >> 64) + static_cast<u64>(high);
        words_[0] = static_cast<u64>(low);
        words_[1] = static_cast<u64>(middle);
        words_[2] = static_cast<u64>(high >> 64) + static_cast<u64>(middle >> 64);
    }
    // Bits from..from+63.
    u64 bitsFrom(int from) const {
        const int word = from / 64, shift = from % 64;
        if (shift == 0) return at(word);
        return (at(word) >> shift) | (at(word + 1) << (64 - shift));
    }
    bool anyBelow(int below) const {
        for (int word = 0; word < below / 64; ++word)
            if (words_[static_cast<std::size_t>(word)] != 0) return true;
        const int shift = below % 64;
        return shift != 0 && (at(below / 64) << (64 - shift)) != 0;
    }

  private:
    u64 at(int word) const {
        return word >= 0 && word < 3 ? words_[static_cast<std::size_t>(word)] : 0;
    }
    std::array<u64, 3> words_{};
};

// floor(mantissa × 5^k / 2^shift), 0 < shift < 192. The quotients asked for stay below
// 10^19 < 2^64: the guess at the exponent is at most one short.
Quotient shiftedProduct(u64 mantissa, u128 powerOf5, int shift) {
    const Wide product(mantissa, powerOf5);
    const bool half = (product.bitsFrom(shift - 1) & 1) != 0;
    const bool rest = product.anyBelow(shift - 1);
    return Quotient{product.bitsFrom(shift),
                    !half ? Tail::BelowHalf : (rest ? Tail::AboveHalf : Tail::Half)};
}

Quotient divided(u128 numerator, u128 divisor) {
    const u128 q = numerator / divisor, r = numerator % divisor;
    const u128 rest = divisor - r;
    return Quotient{static_cast<u64>(q),
                    r < rest ? Tail::BelowHalf : (r == rest ? Tail::Half : Tail::AboveHalf)};
}

// floor(x × 10^k) and its tail, when the exact numbers fit in 192 bits (product) or 128 bits
// (quotient).
std::optional<Quotient> scaled(Binary x, int k) {
    if (k >= 0) {
        // x × 10^k = mantissa × 5^k × 2^(exponent + k)
        const int shift = -(x.exponent + k);
        if (k > kMaxPowerOf5 || shift <= 0 || shift >= 192) return std::nullopt;
        return shiftedProduct(x.mantissa, kPowersOf5[static_cast<std::size_t>(k)], shift);
    }
    // x / 10^j = mantissa × 2^(exponent - j) / 5^j
    const int j = -k;
    if (j > kMaxPowerOf5) return std::nullopt;
    const u128 powerOf5 = kPowersOf5[static_cast<std::size_t>(j)];
    const int twos = x.exponent - j;
    if (twos >= 0) {
        if (twos > 64) return std::nullopt;
        return divided(static_cast<u128>(x.mantissa) << twos, powerOf5);
    }
    if (-twos >= 128 || (powerOf5 >> (128 + twos)) != 0) return std::nullopt;
    return divided(x.mantissa, powerOf5 << -twos);
}

// "00" to "99".
constexpr std::array<char, 200> twoDigits() {
    std::array<char, 200> t{};
    for (std::size_t i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
constexpr auto kTwoDigits = twoDigits();

// The last `count` decimal digits of value, ending just before `end`, two at a time.
void writeDigits(char* end, std::uint32_t value, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, &kTwoDigits[2 * (value % 100)], 2);
        value /= 100;
    }
    if (count == 1) end[-1] = static_cast<char>('0' + value % 10);
}

DecimalDigits roundedToEven(Quotient q, int exponent, int significant) {
    u64 value = q.value;
    if (q.tail == Tail::AboveHalf || (q.tail == Tail::Half && (value & 1) != 0)) ++value;
    if (value == kPowersOf10[static_cast<std::size_t>(significant)]) {
        value = kPowersOf10[static_cast<std::size_t>(significant) - 1];
        ++exponent;
    }
    DecimalDigits d;
    d.count = significant;
    d.exponent = exponent;
    // Two halves of at most nine digits each, which the processor works out side by side.
    constexpr u64 kHalf = 1'000'000'000;
    char* const end = d.digits.data() + significant;
    if (significant <= 9) {
        writeDigits(end, static_cast<std::uint32_t>(value), significant);
    } else {
        writeDigits(end, static_cast<std::uint32_t>(value % kHalf), 9);
        writeDigits(end - 9, static_cast<std::uint32_t>(value / kHalf), significant - 9);
    }
    return d;
}

}  // namespace

std::optional<DecimalDigits> decimalDigitsByIntegers(long double magnitude, int significant) {
    const auto x = binaryOf(magnitude);
    if (!x) return std::nullopt;
    // x lies in [2^(e+63), 2^(e+64)): a first guess at the exponent of its first digit,
    // mended when the quotient has one digit too many or too few.
    int exponent = floorLog10OfPowerOf2(x->exponent + 63);
    const u64 low = kPowersOf10[static_cast<std::size_t>(significant) - 1];
    const u64 high = kPowersOf10[static_cast<std::size_t>(significant)];
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto q = scaled(*x, significant - 1 - exponent);
        if (!q) return std::nullopt;
        if (q->value >= high) {
            ++exponent;
        } else if (q->value < low) {
            --exponent;
        } else {
            return roundedToEven(*q, exponent, significant);
        }
    }
    return std::nullopt;
}

DecimalDigits decimalDigitsByPrintf(long double magnitude, int significant) {
    char text[64] = "";
    {
        const UsingCLocale c;
        std::snprintf(text, sizeof text, "%.*Le", significant - 1, magnitude);
    }
    DecimalDigits d;
    const char* p = text;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && d.count < DecimalDigits::kMaxCount)
            d.digits[static_cast<std::size_t>(d.count++)] = *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

DecimalDigits decimalDigits(long double magnitude, int significant) {
    if (const auto d = decimalDigitsByIntegers(magnitude, significant)) return *d;
    return decimalDigitsByPrintf(magnitude, significant);
}

}  // namespace zeadc

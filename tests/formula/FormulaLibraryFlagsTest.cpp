// The evaluator tells division by zero, invalid operations and overflow from the
// floating-point flags. That rests on the C library's extended functions raising one of
// those flags for a finite argument exactly when the result is not finite; this checks it
// over arguments of every magnitude and near the functions' limits.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Function = long double (*)(long double);

// Builds the list on which each function is tried. The generator has a fixed seed, so a mismatch
// comes back at the same argument on the next run.
std::vector<long double> finiteArguments() {
    std::vector<long double> arguments;
    std::mt19937_64 random(6);
    // Random bit patterns: every exponent, denormals included.
    for (int i = 0; i < 20000; ++i) {
        // An x87 extended value stores its leading significand bit explicitly, and a nonzero
        // exponent without that bit is an invalid encoding, so the bit is forced on.
        std::uint64_t significand = random() | (1ULL << 63);
        // The remainder is at most 0x7FFE, which keeps out 0x7FFF, the exponent of infinities and
        // NaNs.
        auto signAndExponent = static_cast<std::uint16_t>(random() % 0x7FFF);
        // Every sixteenth value becomes a denormal or zero: exponent 0, with the shift clearing
        // the leading bit set above.
        if (i % 16 == 0) signAndExponent = 0, significand >>= 1;
        if (random() & 1U) signAndExponent |= 0x8000U;
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, 8);
        // Little-endian x87 layout: significand in bytes 0 to 7, sign and exponent in 8 and 9,
        // padding left zero.
        std::memcpy(bytes + 8, &signAndExponent, 2);
        long double value = 0;
        std::memcpy(&value, bytes, sizeof value);
        arguments.push_back(value);
    }
    // Around the limits: e^x overflowing and underflowing, 1, 0, pi/2, 2^63, the extremes.
    const long double limits[] = {11356.523406294143949L,
                                  -11355.137111933024058L,
                                  -11399.498531488860558L,
                                  1.0L,
                                  -1.0L,
                                  0.0L,
                                  1.5707963267948966192L,
                                  0x1p63L,
                                  16384.0L,
                                  std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::min()};
    for (long double limit : limits)
        for (int step = -200; step <= 200; ++step) {
            long double value = limit;
            // Moves one representable value per turn and stays put once the target is reached.
            // From max(), limit + 1 rounds back to max(), so the upward steps add max() again.
            for (int i = 0; i < std::abs(step); ++i)
                value = std::nextafter(value, step < 0 ? -limit - 1 : limit + 1);
            arguments.push_back(value);
            arguments.push_back(-value);
        }
    // The rule holds for finite arguments only: exp of infinity is infinite without raising a
    // flag.
    std::erase_if(arguments, [](long double x) { return !std::isfinite(x); });
    return arguments;
}

TEST(FormulaLibraryFlagsTest, FlagsRaisedExactlyWhenTheResultIsNotFinite) {
    const Function functions[] = {
        [](long double x) { return std::sin(x); },
        [](long double x) { return std::cos(x); },
        [](long double x) { return std::tan(x); },
        [](long double x) { return 1.0L / std::tan(x); },
        [](long double x) { return std::exp(x); },
        [](long double x) { return std::log(x); },
        [](long double x) { return std::sqrt(x); },
        [](long double x) { return std::atan2(x, 1.0L); },
        [](long double x) { return std::atan(x); },
        [](long double x) { return std::atan2(x, std::sqrt(1.0L - x * x)); },
        [](long double x) { return std::atan2(std::sqrt(1.0L - x * x), x); },
    };
    const std::vector<long double> arguments = finiteArguments();
    // Underflow and inexact are left out because they accompany finite results, such as
    // exp(-11399.5).
    constexpr int kMathFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    for (std::size_t f = 0; f < std::size(functions); ++f) {
        int mismatches = 0;
        for (long double x : arguments) {
            // The flags are sticky: without this, one overflow would count against every later
            // argument.
            std::feclearexcept(FE_ALL_EXCEPT);
            const volatile long double result = functions[f](x);
            const bool raised = std::fetestexcept(kMathFlags) != 0;
            // Equality is the mismatch: a flag with a finite result, or no flag with a non-finite
            // one. For sqrt(-1), raised is true and isfinite false, so they agree. Counting goes
            // on after the third report.
            if (raised == std::isfinite(static_cast<long double>(result)) && ++mismatches <= 3)
                ADD_FAILURE() << "function " << f << " at " << static_cast<double>(x);
        }
        EXPECT_EQ(mismatches, 0) << "function " << f;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace

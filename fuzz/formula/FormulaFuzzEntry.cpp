/*
 * Turns one fuzz input into a formula, a decimal separator and a list of values, and checks
 * TFormulaEvaluator against a second, independent calculation. runFormulaInput drives one
 * evaluator through a fixed sequence: construction, formula, variable names, then a changed
 * separator. After the last three of these steps evaluateChecked compares its result with a
 * recursive walk of the same tree. Both sides must give the same bits or both must fail. The first
 * broken rule is kept in a string and the later checks are then skipped, while the steps
 * themselves still run.
 */
#include "formula/FormulaFuzzEntry.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "formula/FormulaEvaluator.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc::fuzz {
namespace {

// The last two entries need the exponent range of an extended long double; as doubles they would
// become 0 and infinity. Squaring 1e4000 overflows even the extended range, so a finite input can
// still make evaluation fail.
constexpr std::array<long double, 8> kValuePool{
    0.0L, 1.0L, -1.0L, 0.5L, -8.0L, 710.0L, 1e-4000L, 1e4000L,
};
// Values a caller might pass that are not finite, with a few finite ones to mix them with.
constexpr std::array<long double, 8> kNonFinitePool{
    0.0L,
    1.0L,
    -0.0L,
    std::numeric_limits<long double>::infinity(),
    -std::numeric_limits<long double>::infinity(),
    std::numeric_limits<long double>::quiet_NaN(),
    -std::numeric_limits<long double>::quiet_NaN(),
    std::numeric_limits<long double>::max(),
};

// Changes the bytes A to Z only and ignores the locale, so bytes from 0x80 up pass through as they
// are.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A plain recursive walk of the tree, the reference for the evaluator's flattened program.
// Returns no value where evaluation must fail.
class Reference {
  public:
    // Holds a view of the values, not a copy, so they must outlive the object. failed_ is never
    // reset, so each evaluation needs a fresh Reference.
    explicit Reference(std::span<const long double> values) : values_(values) {}

    std::optional<long double> evaluate(const ExprNode& root) {
        // The floating-point flags are sticky and may still be set by earlier arithmetic, so they
        // are cleared before the walk and read straight after it.
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double result = walk(root);
        // An overflow in the middle counts even when the final result is finite: 1/(1e4000*1e4000)
        // ends as 1/infinity = 0, yet the overflow flag makes it fail. Underflow is not tested, so
        // a result that shrinks to 0 is accepted.
        if (failed_ || std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW)) return {};
        return result;
    }

  private:
    long double walk(const ExprNode& node) {
        switch (node.kind) {
            case NodeKind::Number: {
                const auto value = tryStrToFloat(node.text);
                // The failure is only noted, and 0 stands in for the value so that the walk can go
                // on; evaluate discards the result at the end.
                failed_ = failed_ || !value;
                return value.value_or(0);
            }
            case NodeKind::Variable: {
                const long index = std::stol(node.text);
                // Indexes count from 0: with three values, 0 to 2 are valid and 3 fails.
                if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) {
                    failed_ = true;
                    return 0;
                }
                return values_[static_cast<std::size_t>(index)];
            }
            default:
                break;
        }
        // Every kind other than Number and Variable must have a left child. A missing right child
        // marks a function of one argument.
        const long double x = walk(*node.left);
        if (!node.right) return function(node.kind, x);
        const long double y = walk(*node.right);
        switch (node.kind) {
            case NodeKind::Plus:
                return x + y;
            case NodeKind::Minus:
                return x - y;
            case NodeKind::Times:
                return x * y;
            case NodeKind::Divide:
                return x / y;
            default:
                return power(x, y);
        }
    }

    // Whole exponents up to 2147483647 in size use repeated squaring, others exp and log. For y =
    // 5 the loop multiplies in x, skips x^2 and multiplies in x^4. A zero base with a negative
    // exponent raises the division flag, and a negative base with a fractional exponent makes log
    // raise the invalid flag, so both fail.
    static long double power(long double x, long double y) {
        if (y == 0) return 1;
        if (x == 0 && y > 0) return 0;
        if (std::fabs(y) <= 2147483647.0L && y == std::trunc(y)) {
            long double result = 1;
            for (auto n = static_cast<std::uint32_t>(std::fabs(y)); n != 0; n >>= 1) {
                if (n & 1U) result *= x;
                // The last round does not square. For x = 1e4000 and y = 1 an unneeded square
                // would set the overflow flag and fail a power that is simply x.
                if (n > 1) x *= x;
            }
            return y < 0 ? 1 / result : result;
        }
        return std::exp(y * std::log(x));
    }

    static long double function(NodeKind kind, long double x) {
        // From 2^63 in size, infinities included, sine and cosine count as 0, and the tangents
        // compute 0/0 so that the invalid flag makes them fail.
        const bool huge = std::fabs(x) >= 0x1p63L;
        switch (kind) {
            case NodeKind::Negate:
                return -x;
            case NodeKind::Cos:
                return huge ? 0 : std::cos(x);
            case NodeKind::Sin:
                return huge ? 0 : std::sin(x);
            case NodeKind::Tg:
                return huge ? 0.0L / zero() : std::tan(x);
            case NodeKind::Ctg:
                return huge ? 0.0L / zero() : 1 / std::tan(x);
            case NodeKind::Abs:
                return std::fabs(x);
            case NodeKind::Sgn:
                return x > 0 ? 1 : (x < 0 ? -1 : 0);
            case NodeKind::Sqrt:
                return std::sqrt(x);
            case NodeKind::Ln:
                return std::log(x);
            case NodeKind::Exp:
                return std::exp(x);
            case NodeKind::ArcSin:
                // Outside -1..1 the root has a negative argument, for example 1 - 64 = -63 for x =
                // -8, which raises the invalid flag. At x = 1 atan2 takes the zero root without a
                // division.
                return std::atan2(x, std::sqrt(1 - x * x));
            case NodeKind::ArcCos:
                return std::atan2(std::sqrt(1 - x * x), x);
            case NodeKind::ArcTg:
                return std::atan2(x, 1.0L);
            case NodeKind::ArcCtg:
                return std::numbers::pi_v<long double> / 2 - std::atan(x);
            case NodeKind::Sh:
                return (std::exp(x) - std::exp(-x)) / 2;
            case NodeKind::Ch:
                return (std::exp(x) + std::exp(-x)) / 2;
            case NodeKind::Th:
                // Written out with exp, so an argument large enough to overflow exp fails instead
                // of approaching 1.
                return (std::exp(x) - std::exp(-x)) / (std::exp(x) + std::exp(-x));
            case NodeKind::Cth:
                return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x));
            case NodeKind::Heaviside:
                return x >= 0 ? 1 : 0;
            default:
                return 0;
        }
    }

    // The volatile read keeps the compiler from folding 0/0 in advance; the division has to happen
    // at run time to set the flag.
    static long double zero() {
        volatile long double z = 0;
        return z;
    }

    std::span<const long double> values_;
    bool failed_ = false;
};

// The evaluator agrees with the reference walk, bit for bit or in failing; and a
// successful evaluation of finite values is finite.
std::string evaluateChecked(const TFormulaEvaluator& evaluator,
                            std::span<const long double> values) {
    // Stays empty when there is no tree, so Evaluate must then throw as well.
    std::optional<long double> expected;
    if (evaluator.hasTree()) expected = Reference(values).evaluate(*evaluator.tree());
    const bool finiteValues =
        std::all_of(values.begin(), values.end(), [](long double v) { return std::isfinite(v); });
    try {
        const long double result = evaluator.Evaluate(values);
        // Applies to finite values only: a formula that is just a variable holding infinity raises
        // no flag and rightly returns infinity.
        if (finiteValues && !std::isfinite(result)) return "Evaluate returned a non-finite value";
        if (!expected) return "Evaluate succeeded where the reference walk fails";
        // An x87 extended value occupies ten bytes and the rest of its storage is padding, which
        // may differ. Comparing bytes also tells 0 from -0 and lets equal NaNs match.
        if (std::memcmp(&result, &*expected, 10) != 0)
            return "Evaluate differs from the reference walk";
    } catch (const AppError&) {
        // Division by zero, overflow, a literal or a variable without a value.
        if (expected) return "Evaluate failed where the reference walk succeeds";
    }
    return {};
}

}  // namespace

std::string runFormulaInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return {};
    const char separator = (data[0] & 1U) ? '.' : ',';
    const std::size_t valueCount = (data[0] >> 1U) & 7U;
    // For a first byte of 0x17 the separator is '.', the count is (0x17 >> 1) & 7 = 3, and bit 4
    // selects the non-finite pool.
    std::vector<long double> values(valueCount);
    const auto& pool = (data[0] & 0x10U) ? kNonFinitePool : kValuePool;
    // Neighbouring picks share two bits: a second byte of 0x0E gives the indexes 6, 7, 3. The
    // seventh value has only two bits left and comes from the first four entries.
    for (std::size_t i = 0; i < valueCount; ++i) values[i] = pool[(data[1] >> i) & 7U];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const char savedSeparator = decimalSeparator();
    setDecimalSeparator(separator);
    int messages = 0;
    TFormulaEvaluator evaluator([&messages](const std::string&) { ++messages; });
    std::string broken;
    if (messages != 0 || !evaluator.hasTree()) broken = "a new evaluator has no tree";

    // The editor's order: the formula first, then the variables, then evaluation.
    evaluator.setFormula(text);
    const bool parsed = evaluator.hasTree();
    if (broken.empty() && messages != (parsed ? 0 : 1))
        broken = "not exactly one message for a rejected formula";
    if (broken.empty() && evaluator.formula() != lowerAscii(text))
        broken = "the stored formula is not the lower-cased text";
    if (broken.empty()) broken = evaluateChecked(evaluator, values);

    // Setting the names parses the formula again, so a rejected one must be reported once more,
    // counted from zero.
    messages = 0;
    evaluator.setVariables({"v1", "v2", "v3", "v4", "v5"});
    if (broken.empty() && evaluator.hasTree() != parsed)
        broken = "re-parsing with variables changed the outcome";
    if (broken.empty() && messages != (parsed ? 0 : 1))
        broken = "not exactly one message for a re-parse";
    if (broken.empty()) broken = evaluateChecked(evaluator, values);

    // Literals are converted again under the other separator.
    setDecimalSeparator(separator == ',' ? '.' : ',');
    // The formula is not set again here. A literal that no longer converts breaks no rule as long
    // as both sides fail.
    if (broken.empty()) broken = evaluateChecked(evaluator, values);
    setDecimalSeparator(savedSeparator);
    return broken;
}

}  // namespace zeadc::fuzz

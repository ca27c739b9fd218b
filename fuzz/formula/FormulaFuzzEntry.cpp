#include "formula/FormulaFuzzEntry.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "formula/FormulaEvaluator.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc::fuzz {
namespace {

constexpr std::array<long double, 8> kValuePool{
    0.0L, 1.0L, -1.0L, 0.5L, -8.0L, 710.0L, 1e-4000L, 1e4000L,
};

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A successful evaluation of finite values is finite: every way to infinity or NaN raises
// one of the flags that Evaluate reports.
std::string evaluateChecked(const TFormulaEvaluator& evaluator,
                            std::span<const long double> values) {
    try {
        const long double result = evaluator.Evaluate(values);
        if (!std::isfinite(result)) return "Evaluate returned a non-finite value";
    } catch (const AppError&) {
        // Division by zero, overflow, a literal or a variable without a value: all expected.
    }
    return {};
}

}  // namespace

std::string runFormulaInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return {};
    const char separator = (data[0] & 1U) ? '.' : ',';
    const std::size_t valueCount = (data[0] >> 1U) & 7U;
    std::vector<long double> values(valueCount);
    for (std::size_t i = 0; i < valueCount; ++i) values[i] = kValuePool[(data[1] >> i) & 7U];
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

    messages = 0;
    evaluator.setVariables({"v1", "v2", "v3", "v4", "v5"});
    if (broken.empty() && evaluator.hasTree() != parsed)
        broken = "re-parsing with variables changed the outcome";
    if (broken.empty() && messages != (parsed ? 0 : 1))
        broken = "not exactly one message for a re-parse";
    if (broken.empty()) broken = evaluateChecked(evaluator, values);

    // Literals are converted again under the other separator.
    setDecimalSeparator(separator == ',' ? '.' : ',');
    if (broken.empty()) broken = evaluateChecked(evaluator, values);
    setDecimalSeparator(savedSeparator);
    return broken;
}

}  // namespace zeadc::fuzz

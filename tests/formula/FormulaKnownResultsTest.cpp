// Every evaluation that the formula tables, the fuzz corpus and the benchmark formulas make,
// recorded with its result to the bit, or its error, from the evaluator as it stood before
// its interpreter was made faster. A faster evaluator must still give every one of them.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula/FormulaEvaluator.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc {
namespace {

constexpr std::size_t kExtendedBytes = 10;

// An extended value as 20 hex digits, the sign and exponent first.
std::string hexOf(long double value) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = kExtendedBytes; i-- > 0;) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

std::vector<unsigned char> bytesOfHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

long double valueOfHex(const std::string& hex) {
    const std::vector<unsigned char> big = bytesOfHex(hex);
    long double value = 0;
    unsigned char bytes[sizeof(long double)] = {};
    for (std::size_t i = 0; i < kExtendedBytes && i < big.size(); ++i)
        bytes[kExtendedBytes - 1 - i] = big[i];
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// One line of the file: the separator at parsing and at evaluation, the variable names,
// the formula text in hex, the values, and "=" with the result or "!" with the error.
struct Recorded {
    char parseSeparator = ',';
    char evaluationSeparator = ',';
    std::vector<std::string> variables;
    std::string formula;
    std::vector<long double> values;
    std::string outcome;
};

Recorded parseLine(const std::string& line) {
    const std::vector<std::string> fields = split(line, '\t');
    Recorded r;
    if (fields.size() != 6) return r;
    r.parseSeparator = fields[0].empty() ? ',' : fields[0][0];
    r.evaluationSeparator = fields[1].empty() ? ',' : fields[1][0];
    if (!fields[2].empty()) r.variables = split(fields[2], ',');
    for (unsigned char c : bytesOfHex(fields[3])) r.formula.push_back(static_cast<char>(c));
    if (!fields[4].empty())
        for (const std::string& v : split(fields[4], ',')) r.values.push_back(valueOfHex(v));
    r.outcome = fields[5];
    return r;
}

std::string outcomeOf(const TFormulaEvaluator& evaluator, const std::vector<long double>& values) {
    try {
        return "=" + hexOf(evaluator.Evaluate(values));
    } catch (const MathError& e) {
        return std::string("!math:") + e.what();
    } catch (const ConversionError& e) {
        return std::string("!conversion:") + e.what();
    } catch (const AppError& e) {
        return std::string("!app:") + e.what();
    }
}

TEST(FormulaKnownResultsTest, EveryRecordedEvaluationGivesTheSameBitsOrError) {
    const char savedSeparator = decimalSeparator();
    std::ifstream file(ZEADC_FORMULA_KNOWN_RESULTS);
    ASSERT_TRUE(file) << ZEADC_FORMULA_KNOWN_RESULTS;
    int lines = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lines;
        const Recorded r = parseLine(line);
        ASSERT_FALSE(r.outcome.empty()) << "line " << lines << " is not a record";
        setDecimalSeparator(r.parseSeparator);
        TFormulaEvaluator evaluator([](const std::string&) {});
        evaluator.setFormula(r.formula);
        evaluator.setVariables(r.variables);
        setDecimalSeparator(r.evaluationSeparator);
        EXPECT_EQ(outcomeOf(evaluator, r.values), r.outcome)
            << "line " << lines << ": " << evaluator.formula();
    }
    setDecimalSeparator(savedSeparator);
    EXPECT_GT(lines, 300);
}

}  // namespace
}  // namespace zeadc

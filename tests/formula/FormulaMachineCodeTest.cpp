// The machine code against the interpreter's steps over random formulas and values: every
// result the code gives is the steps' to the bit, and it gives up (a NaN) exactly where the
// steps' result is not finite. Where the evaluator goes from there is the known results'
// business.

#include "formula/FormulaMachineCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formula/ExecutableMemory.h"
#include "formula/FormulaParser.h"
#include "formula/FormulaSteps.h"
#include "platform/Conversions.h"

namespace zeadc {
namespace {

const std::vector<std::string> kVariableNames{"v1", "v2", "v3", "v4", "v5"};
constexpr long double kInf = std::numeric_limits<long double>::infinity();

const char* const kLiterals[] = {
    "0",       "1",   "2", "0,5",  "3,25", "1e3", "1e-3",     "1e30",  "1e300",
    "1e-4940", "0,1", "7", "1e19", "64",   "10",  "4,9e4931", "1e-30", "123456789,987654321"};
const char* const kExponents[] = {
    "2",   "3",  "0",    "1",    "31", "(-2)",  "(-1)",       "(-0)",       "(-3)",  "0,5",
    "1e1", "v2", "(v3)", "1e-3", "64", "(-64)", "2147483647", "2147483648", "(-0,5)"};
const char* const kFunctions[] = {"cos",    "sin", "tg",  "ctg",    "abs",    "sgn",
                                  "sqrt",   "ln",  "exp", "arcsin", "arccos", "arctg",
                                  "arcctg", "sh",  "ch",  "th",     "cth",    "heaviside"};

// A formula of the language, every operand of an operator in parentheses so that the text
// says which tree it is.
class FormulaMaker {
  public:
    explicit FormulaMaker(std::uint32_t seed) : random_(seed) {}

    std::string formula(int depth) {
        if (depth == 0 || pick(5) == 0) return leaf();
        switch (pick(4)) {
            case 0: {
                static const char kOps[] = "+-*/";
                return "(" + formula(depth - 1) + ")" + kOps[pick(4)] + "(" + formula(depth - 1) +
                       ")";
            }
            case 1:
                return std::string(kFunctions[pick(std::size(kFunctions))]) + "(" +
                       formula(depth - 1) + ")";
            case 2:
                return "(" + formula(depth - 1) + ")^" + kExponents[pick(std::size(kExponents))];
            default:
                return "(-(" + formula(depth - 1) + "))";
        }
    }

  private:
    std::string leaf() {
        if (pick(2) == 0) return "v" + std::to_string(1 + pick(5));
        return kLiterals[pick(std::size(kLiterals))];
    }
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    std::mt19937 random_;
};

// Values of every kind a formula may meet: ordinary, at the functions' limits, denormal,
// beyond double, and not finite.
std::vector<long double> valuePool() {
    return {0.0L,
            -0.0L,
            1.0L,
            -1.0L,
            0.5L,
            2.0L,
            3.7L,
            -2.5L,
            0.75L,
            1.5L,
            2.25L,
            1e-4940L,
            1e4000L,
            -1e4000L,
            1e30L,
            -7.0L,
            9223372036854775808.0L,
            std::numeric_limits<long double>::max(),
            1e-300L,
            0.999999L,
            710.5L,
            11357.0L,
            kInf,
            -kInf,
            std::numeric_limits<long double>::quiet_NaN()};
}

std::optional<std::vector<long double>> literalValues(const ExprNode& tree) {
    std::vector<long double> values;
    std::vector<const ExprNode*> pending{&tree};  // left before right
    while (!pending.empty()) {
        const ExprNode* node = pending.back();
        pending.pop_back();
        if (node->kind == NodeKind::Number) {
            const auto value = tryStrToFloat(node->text);
            if (!value) return std::nullopt;
            values.push_back(*value);
        }
        if (node->right) pending.push_back(node->right.get());
        if (node->left) pending.push_back(node->left.get());
    }
    return values;
}

class FormulaMachineCodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
#if !defined(__x86_64__)
        GTEST_SKIP() << "machine code is made for x86-64 only";
#endif
        savedSeparator_ = decimalSeparator();
        setDecimalSeparator(',');
    }
    void TearDown() override {
        setDecimalSeparator(savedSeparator_);
    }

    // The code and the steps of the formula agree on these values.
    void expectAgreement(const std::string& text, const std::vector<long double>& values) {
        const NodePtr tree = parseFormula(text, kVariableNames, ',');
        ASSERT_TRUE(tree) << text;
        const auto literals = literalValues(*tree);
        if (!literals) return;  // a literal out of range never reaches either way
        const auto steps = FormulaSteps::of(*tree);
        const auto code = FormulaMachineCode::of(*tree, *literals);
        ASSERT_TRUE(code) << text;
        if (!steps) return;
        const long double expected = steps->run(values.data(), literals->data());
        const long double actual = code->run(values.data());
        if (std::isfinite(expected)) {
            EXPECT_EQ(std::memcmp(&expected, &actual, 10), 0)
                << text << " at " << describe(values) << ": steps " << expected << ", code "
                << actual;
        } else {
            EXPECT_TRUE(std::isnan(actual)) << text << " at " << describe(values) << ": steps "
                                            << expected << ", code " << actual;
        }
        ++compared;
    }

    static std::string describe(const std::vector<long double>& values) {
        std::ostringstream out;
        for (const long double v : values) out << v << ' ';
        return out.str();
    }

    int compared = 0;

  private:
    char savedSeparator_ = ',';
};

TEST_F(FormulaMachineCodeTest, RandomFormulasGiveTheStepsBitsOrGiveUpWhereTheyDo) {
    FormulaMaker maker(21);
    const std::vector<long double> pool = valuePool();
    std::mt19937 random(4);
    std::uniform_int_distribution<std::size_t> anyValue(0, pool.size() - 1);
    std::uniform_real_distribution<double> ordinary(-4.0, 4.0);
    for (int f = 0; f < 3000; ++f) {
        const std::string text = maker.formula(1 + f % 7);
        for (int v = 0; v < 8; ++v) {
            std::vector<long double> values(5);
            for (long double& value : values)
                // Half the sets ordinary values, where the results are mostly finite.
                value = v < 4 ? static_cast<long double>(ordinary(random)) : pool[anyValue(random)];
            expectAgreement(text, values);
            if (HasFailure()) return;
        }
    }
    // Most formulas reach the comparison: few literals fail to convert.
    EXPECT_GT(compared, 20000);
}

// Trees too wide for the eight x87 registers, with and without calls on either side: the
// values that wait go to memory and come back in order.
TEST_F(FormulaMachineCodeTest, WideTreesKeepTheirOperandsInOrder) {
    const char* const kWide[] = {"(v1-v2)/(v3-v4)", "sin(v1)-cos(v2)", "(v1-v2)/sin(v3)",
                                 "sin(v1)/(v2-v3)", "sqrt(abs(v1))-v2^3"};
    std::vector<std::string> formulas;
    for (const char* seed : kWide) {
        std::string text = seed;
        // Each level sets the tree so far against a copy with the variables turned.
        for (int level = 0; level < 6; ++level) {
            std::string turned = text;
            for (char& c : turned)
                if (c >= '1' && c <= '5') c = static_cast<char>('1' + (c - '1' + 1) % 5);
            text = "(" + text + ")" + "-/*+"[level % 4] + "(" + turned + ")";
            formulas.push_back(text);
        }
    }
    for (const std::string& text : formulas) {
        expectAgreement(text, {0.75L, 1.5L, 2.25L, 3.0L, 0.125L});
        expectAgreement(text, {-2.0L, 0.3L, 7.0L, -0.0L, 1e-3L});
    }
}

// The permissions of the mapping that holds the address as the system lists them ("r-xp"),
// or nothing where no mapping does.
std::string permissionsAt(const void* address) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::string permissions;
        in >> std::hex >> begin >> dash >> end >> permissions;
        if (at >= begin && at < end) return permissions;
    }
    return {};
}

TEST(ExecutableMemoryTest, CodeIsRunnableNeverWritableAndGoesBackWithItsOwner) {
    const std::uint8_t ret[] = {0xC3};
    const void* address = nullptr;
    {
        auto memory = ExecutableMemory::holding(ret);
        ASSERT_TRUE(memory);
        address = memory->address();
        EXPECT_EQ(permissionsAt(address), "r-xp");
        EXPECT_EQ(std::memcmp(address, ret, sizeof ret), 0);
        const ExecutableMemory moved = std::move(*memory);
        EXPECT_EQ(moved.address(), address);
    }
    EXPECT_EQ(permissionsAt(address), "");
    EXPECT_FALSE(ExecutableMemory::holding({}));
}

}  // namespace
}  // namespace zeadc

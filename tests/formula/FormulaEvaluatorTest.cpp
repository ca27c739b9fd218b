/*
 * Checks the formula evaluator from text to number: which formulas parse, what they evaluate to,
 * and which messages or exceptions come out otherwise. A test assigns a formula and a variable
 * list, then evaluates with a vector whose positions match the list. Text that does not parse
 * yields a message through the callback and leaves no tree, while arithmetic and literal
 * conversion fail later, in Evaluate, with an exception. The decimal separator is shared state
 * outside the evaluator, so the fixture sets it to a comma and restores it afterwards.
 */
#include "formula/FormulaEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc {
namespace {

using Values = std::vector<long double>;

// A name's position here is the index of its value in Evaluate, so v1 reads value 0 and v5 value
// 4.
const std::vector<std::string> kNames{"v1", "v2", "v3", "v4", "v5"};
constexpr long double kPi = std::numbers::pi_v<long double>;

class FormulaEvaluatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSeparator_ = decimalSeparator();
        setDecimalSeparator(',');
    }
    void TearDown() override { setDecimalSeparator(savedSeparator_); }

    // The editor's order: formula, then variables v1..v5.
    void assign(const std::string& formula) {
        // Both calls report a text that does not parse, so such a formula gives two messages
        // through this helper.
        evaluator.setFormula(formula);
        evaluator.setVariables(kNames);
    }

    // Declared before evaluator, whose callback writes here, so that it is built first and
    // destroyed last.
    std::vector<std::string> messages;
    TFormulaEvaluator evaluator{[this](const std::string& text) { messages.push_back(text); }};

  private:
    char savedSeparator_ = ',';
};

// Equal up to a few units in the last place of an extended value.
void expectClose(long double expected, long double actual, const std::string& formula) {
    // The bound is relative above 1 and absolute below it: 4000 epsilon for an expected 1000, 4
    // epsilon for 0.25. Equal infinities would fail here, since their difference is NaN.
    const long double tolerance =
        4 * std::numeric_limits<long double>::epsilon() * std::max(1.0L, std::fabs(expected));
    EXPECT_LE(std::fabs(expected - actual), tolerance)
        << formula << ": expected " << static_cast<double>(expected) << ", got "
        << static_cast<double>(actual);
}

TEST_F(FormulaEvaluatorTest, NewEvaluatorHoldsZero) {
    EXPECT_EQ(evaluator.formula(), "0");
    EXPECT_TRUE(evaluator.variables().empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(evaluator.Evaluate({}), 0.0L);
}

struct Accepted {
    const char* formula;
    Values values;
    long double expected;
};

TEST_F(FormulaEvaluatorTest, AcceptedFormulasEvaluate) {
    const long double e = std::exp(1.0L);
    // A leading minus belongs to a literal, so -2^2 is (-2)^2 = 4, but before a variable it
    // negates the whole product: -v1^2 is -(2^2) = -4. Powers group from the left, 2^3^2 being 8^2
    // = 64, as do the other operators: 10-3-2 is 5. A negative exponent takes brackets, and
    // v1^(v2) with 10 and -3 is 1/1000.
    const std::vector<Accepted> cases{
        {"5", {7, 8}, 5},
        {"-2^2", {}, 4},  // the "-" joins the literal
        {"-v1^2", {2}, -4},
        {"0-2^2", {}, -4},
        {"2*(-3)", {}, -6},
        {"v1^(-2)", {2}, 0.25L},
        {"2^3^2", {}, 64},
        {"2^(3)", {}, 8},
        {"-v1*v2+1", {2, 3}, -5},
        {"-v1/v2*v3", {1, 4, 2}, -0.5L},
        {"-(v1+v2)*2", {1, 2}, -6},
        {"-+v1", {2}, -2},
        {"-(-(v1))", {2}, 2},
        {"10-3-2", {}, 5},
        {"8/2/2", {}, 2},
        {"v1-v2-v3", {10, 3, 2}, 5},  // a variable as the right operand
        {"v1/v2/(v3-v2)", {8, 2, 4}, 2},
        {"v1+v2*v3^2", {1, 2, 3}, 19},
        {"  v1 +  v2 ", {1, 2}, 3},
        {"(((v1)))", {4}, 4},
        {"SIN(V1)", {0.5L}, std::sin(0.5L)},
        {"sin(-2)", {}, std::sin(-2.0L)},
        {"2,5", {}, 2.5L},
        {"1e3", {}, 1000},
        {"1,5E-2", {}, 0.015L},
        {"2e+2", {}, 200},
        {"1e-5000", {}, 0},  // underflow passes
        {"v1*1e-4940", {1}, 1e-4940L},
        {"h(0)", {}, 1},
        {"heaviside(-1)", {}, 0},
        {"sgn(0)", {}, 0},
        {"sign(-2)", {}, -1},
        {"sgn(v1)", {3}, 1},
        {"abs(v1)", {-3}, 3},
        {"sqrt(abs(-4))", {}, 2},
        {"arcctg(0)", {}, kPi / 2},
        {"arcsin(1)", {}, kPi / 2},
        {"arccos(-1)", {}, kPi},
        {"arctg(1)+arctan(1)", {}, kPi / 2},
        {"tg(1)", {}, std::tan(1.0L)},
        {"ctg(1)", {}, 1 / std::tan(1.0L)},
        {"cos(0)", {}, 1},
        {"sin(1e19)+cos(-1e19)", {}, 0},  // magnitudes of 2^63 and more
        {"ln(exp(2))", {}, 2},
        {"sh(1)", {}, (e - 1 / e) / 2},
        {"sinh(1)-ch(1)+cosh(0)", {}, (e - 1 / e) / 2 - (e + 1 / e) / 2 + 1},
        {"th(0)+tanh(1)", {}, (e - 1 / e) / (e + 1 / e)},
        {"cth(1)", {}, (e + 1 / e) / (e - 1 / e)},
        {"coth(1)", {}, (e + 1 / e) / (e - 1 / e)},
        {"(-2)^3", {}, -8},
        {"v1^v2", {-2, 3}, -8},
        {"0^0", {}, 1},
        {"0^v1", {2.5L}, 0},
        {"2^0,5", {}, std::exp(0.5L * std::log(2.0L))},
        {"v1^(v2)", {10, -3}, 1 / 1000.0L},
        {"2^(-1)", {}, 0.5L},
    };
    for (const Accepted& c : cases) {
        messages.clear();
        assign(c.formula);
        ASSERT_TRUE(evaluator.hasTree()) << c.formula;
        EXPECT_TRUE(messages.empty()) << c.formula;
        Values values = c.values;
        // Evaluate throws for a variable beyond the vector, so the missing values become zeros.
        values.resize(5);
        expectClose(c.expected, evaluator.Evaluate(values), c.formula);
    }
}

TEST_F(FormulaEvaluatorTest, RejectedFormulasShowOneMessagePerAssignment) {
    // A sign is accepted at the start or after an opening bracket, not after an operator, which
    // rules out 2*-3 and v1^-2. Brackets directly after ^ may hold one number, signed or not, or
    // one variable, but no expression: v1^(-v2) and v1^(2+1) are refused. 2.5 fails because the
    // separator is a comma, and a comma needs digits on both sides.
    const std::vector<std::string> cases{
        "",        "   ",       "2*-3",   "2+-3",      "v1^-2",    "v1^(-v2)", "v1^(2+1)",
        "2^(1+2)", "v1^(2",     "v1^",    "v1^sin(2)", "+-v1",     "--v1",     "sin v1",
        "sin()",   "sin",       "sin(v1", "2v1",       "2 v1",     "2.5",      ",5",
        "2,",      "2,5,5",     "1e",     "1e+",       "1ex",      "1e3e3",    "(v1",
        "v1)",     "(v1))+(v2", "()",     "v1+",       "*v1",      "v1**v2",   "v1+*v2",
        "v1\tv2",  "v1 ? v2",   "v1+ж",   "v1;",       "(v1)(v2)", "v1 v2",    "2*(3",
    };
    for (const std::string& formula : cases) {
        messages.clear();
        evaluator.setFormula(formula);
        EXPECT_FALSE(evaluator.hasTree()) << formula;
        EXPECT_EQ(messages.size(), 1U) << "'" << formula << "'";
        evaluator.setVariables(kNames);  // re-parses: the message again
        EXPECT_FALSE(evaluator.hasTree()) << formula;
        ASSERT_EQ(messages.size(), 2U) << "'" << formula << "'";
        EXPECT_EQ(messages[0], "Исправь ошибку в формуле!");
        // Round brackets make five ones; Values{5, 1} would be two values.
        EXPECT_THROW(evaluator.Evaluate(Values(5, 1)), AppError) << formula;
    }
}

enum class Failure { Math, Conversion, NoValue };

struct Failing {
    const char* formula;
    Values values;
    Failure failure;
};

TEST_F(FormulaEvaluatorTest, EvaluationFailuresReachTheCaller) {
    // These formulas all parse; the fault appears during evaluation. It counts even when the final
    // number would be finite: with v1 = 0 the inner part of 1/(1/v1) is infinite and the whole 0,
    // and 1e2000 cubed overflows before the reciprocal turns it into 0. The literal 1e5000 is too
    // large for an extended value, while 1e-5000 in the accepted table becomes 0. v6 and x match
    // no name in kNames.
    const std::vector<Failing> cases{
        {"1/0", {}, Failure::Math},
        {"0/0", {}, Failure::Math},
        {"ctg(0)", {}, Failure::Math},
        {"ln(0)", {}, Failure::Math},
        {"ln(-1)", {}, Failure::Math},
        {"sqrt(-1)", {}, Failure::Math},
        {"0^(-1)", {}, Failure::Math},
        {"0^(-0,5)", {}, Failure::Math},
        {"(-8)^v1", {0.5L}, Failure::Math},
        {"arcsin(2)", {}, Failure::Math},
        {"arccos(-1,5)", {}, Failure::Math},
        {"exp(12000)", {}, Failure::Math},
        {"sh(12000)", {}, Failure::Math},
        {"ch(-12000)", {}, Failure::Math},
        {"th(12000)", {}, Failure::Math},  // bounded, but e^x overflows first
        {"cth(0)", {}, Failure::Math},
        {"v1*v1", {1e4000L}, Failure::Math},
        {"10^(-5000)", {}, Failure::Math},  // 1 over an overflowing power
        {"tg(1e19)", {}, Failure::Math},
        {"ctg(-1e19)", {}, Failure::Math},
        {"1/0*0+5", {}, Failure::Math},  // a fault anywhere fails the whole formula
        // Faults whose infinity vanishes from the value on the way still fail.
        {"h(1/0)", {}, Failure::Math},
        {"sin(-1/0)", {}, Failure::Math},
        {"sgn(ln(0))", {}, Failure::Math},
        {"arcctg(1/0)", {}, Failure::Math},
        {"1/(1/v1)", {0}, Failure::Math},
        {"(1/0)^0", {}, Failure::Math},
        {"exp(-exp(12000))", {}, Failure::Math},
        {"v1^1e4932", {1e-10L}, Failure::Math},  // e^-inf after an overflowing exponent
        {"v1^(-3)", {1e2000L}, Failure::Math},   // 1 over an overflowing power
        {"1e5000", {}, Failure::Conversion},
        {"v6", {}, Failure::NoValue},
        {"v1+x", {}, Failure::NoValue},
    };
    for (const Failing& c : cases) {
        assign(c.formula);
        ASSERT_TRUE(evaluator.hasTree()) << c.formula;
        Values values = c.values;
        values.resize(5);
        // Handlers are tried in order, so AppError gets what the two before it did not take.
        // Comparing the kind inside the handler lets a wrong one be reported with its formula.
        try {
            evaluator.Evaluate(values);
            ADD_FAILURE() << c.formula << " evaluated";
        } catch (const MathError&) {
            EXPECT_EQ(c.failure, Failure::Math) << c.formula;
        } catch (const ConversionError& error) {
            EXPECT_EQ(c.failure, Failure::Conversion) << c.formula;
            EXPECT_STREQ(error.what(), "'1e5000' is not a valid floating point value");
        } catch (const AppError&) {
            EXPECT_EQ(c.failure, Failure::NoValue) << c.formula;
        }
    }
}

TEST_F(FormulaEvaluatorTest, MathErrorsNameTheirKind) {
    // Some rows raise two faults, and the message settles which is named: in h(1/0*0) the division
    // gives infinity, and infinity times 0 is invalid, yet the division is reported.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"1/0", "Деление на ноль"},
        {"sqrt(-1)", "Недопустимая операция"},
        {"exp(12000)", "Переполнение"},
        {"th(12000)", "Переполнение"},  // then inf/inf: overflow is named first
        {"h(1/0*0)", "Деление на ноль"},
    };
    for (const auto& [formula, message] : cases) {
        assign(formula);
        try {
            evaluator.Evaluate(Values(5));
            ADD_FAILURE() << formula;
        } catch (const MathError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

// Values that are not finite take part as they are, with errors only where the
// arithmetic raises one: a NaN passes through, an infinity may vanish.
TEST_F(FormulaEvaluatorTest, NonFiniteValuesFollowTheArithmetic) {
    constexpr long double kInf = std::numeric_limits<long double>::infinity();
    constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
    const std::vector<Accepted> passing{
        {"v1*2", {kInf}, kInf},     {"-v1", {-kInf}, kInf},     {"1/v1", {kInf}, 0},
        {"sin(v1)", {kInf}, 0},     {"sqrt(v1)", {kInf}, kInf}, {"v1^0", {kNaN}, 1},
        {"v2+v1", {kInf, 1}, kInf}, {"2^v1", {-kInf}, 0},
    };
    for (const Accepted& c : passing) {
        assign(c.formula);
        Values values = c.values;
        values.resize(5);
        try {
            // An exact comparison, since expectClose would subtract infinity from infinity. NaN
            // equals nothing, itself included, so a NaN result is checked apart, after the loop.
            EXPECT_EQ(evaluator.Evaluate(values), c.expected) << c.formula;
        } catch (const AppError& error) {
            ADD_FAILURE() << c.formula << ": " << error.what();
        }
    }
    assign("sqrt(v1)+1");
    EXPECT_TRUE(std::isnan(evaluator.Evaluate(Values{kNaN, 0, 0, 0, 0})));
    // Infinity minus itself and infinity times 0 are invalid operations, and tg refuses infinity
    // although sin gives 0 for it.
    for (const char* formula : {"v1-v1", "v1*0", "tg(v1)"}) {
        assign(formula);
        EXPECT_THROW(evaluator.Evaluate(Values{kInf, 0, 0, 0, 0}), MathError) << formula;
    }
    for (const char* formula : {"h(v1)", "sgn(v1)"}) {  // a NaN compared is invalid
        assign(formula);
        EXPECT_THROW(evaluator.Evaluate(Values{kNaN, 0, 0, 0, 0}), MathError) << formula;
    }
    // An unused value that is not finite changes nothing.
    assign("v1+1");
    EXPECT_EQ(evaluator.Evaluate(Values{1, kNaN, kInf, 0, 0}), 2);
}

TEST_F(FormulaEvaluatorTest, VariablesOutsideTheValuesFailInsteadOfReading) {
    assign("v1+v5");
    EXPECT_EQ(evaluator.Evaluate(Values{1, 0, 0, 0, 2}), 3);
    // v5 is index 4 and four values end at index 3: the vector's length is the bound, not the
    // number of names.
    EXPECT_THROW(evaluator.Evaluate(Values{1, 0, 0, 0}), AppError);
    EXPECT_THROW(evaluator.Evaluate({}), AppError);
}

TEST_F(FormulaEvaluatorTest, FormulaBeforeVariablesParsesWithoutMessage) {
    // The editor assigns the formula while the variable list is still empty.
    evaluator.setFormula("V1+v2");
    EXPECT_TRUE(evaluator.hasTree());
    // The names are still unresolved, so passing two values does not help; setVariables then
    // resolves them without another setFormula.
    EXPECT_THROW(evaluator.Evaluate(Values{1, 2}), AppError);
    evaluator.setVariables(kNames);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(evaluator.formula(), "v1+v2");
    EXPECT_EQ(evaluator.Evaluate(Values{1, 2, 0, 0, 0}), 3);
}

TEST_F(FormulaEvaluatorTest, VariableIndexIsThePositionOfTheFirstMatchingLine) {
    // Names match without regard to case and the first match wins: x is index 1 and y index 0, so
    // the result is 10 - 1 = 9. Taking the last match would give 100 - 1 = 99.
    evaluator.setVariables({"Y", "x", "X"});
    evaluator.setFormula("x-y");
    EXPECT_EQ(evaluator.variables(), (std::vector<std::string>{"Y", "x", "X"}));
    EXPECT_EQ(evaluator.Evaluate(Values{1, 10, 100}), 9);
}

TEST_F(FormulaEvaluatorTest, StoredTextIsLowerCasedInAsciiOnly) {
    evaluator.setFormula("SIN(V1)+Ж");
    EXPECT_EQ(evaluator.formula(), "sin(v1)+Ж");
}

TEST_F(FormulaEvaluatorTest, EveryAssignmentOfAFormulaThatDoesNotParseShowsTheMessage) {
    evaluator.setFormula("(v1");
    evaluator.setFormula("(v1");
    EXPECT_EQ(messages.size(), 2U);
    evaluator.setFormula("v1");
    evaluator.setVariables(kNames);
    EXPECT_EQ(messages.size(), 2U);
    EXPECT_EQ(evaluator.Evaluate(Values{4, 0, 0, 0, 0}), 4);
}

TEST_F(FormulaEvaluatorTest, AssigningATextAgainTakesItsParseWithEveryEffectOfParsing) {
    // The editor's ticks: five formulas in turn, each assigned with the variables again.
    const std::vector<std::string> formulas{"v1+1", "(v2", "sin(v1)*2+v2^2", "2,5*v3", "V4-v5"};
    // Addresses are kept for comparison and not followed. An equal address on a later tick means
    // that the earlier parse was taken up again.
    std::vector<const ExprNode*> trees;
    for (int tick = 0; tick < 3; ++tick) {
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            evaluator.setFormula(formulas[k]);
            evaluator.setVariables(kNames);
            if (tick == 0)
                trees.push_back(evaluator.tree());
            else
                EXPECT_EQ(evaluator.tree(), trees[k]) << formulas[k] << " parsed again";
        }
    }
    EXPECT_EQ(messages.size(), 6U);  // both assignments of "(v2" on every tick
    EXPECT_EQ(evaluator.formula(), "v4-v5");
    EXPECT_EQ(evaluator.Evaluate(Values{0, 0, 0, 7, 2}), 5);

    // Another decimal separator, or other variables, parse afresh.
    setDecimalSeparator('.');
    evaluator.setFormula("2,5*v3");
    // A tree parsed with the comma must not serve here: with a point as separator this text is no
    // formula, which adds the seventh message.
    EXPECT_FALSE(evaluator.hasTree());
    EXPECT_EQ(messages.size(), 7U);
    setDecimalSeparator(',');
    evaluator.setFormula("2,5*v3");
    EXPECT_EQ(evaluator.Evaluate(Values{0, 0, 2, 0, 0}), 5);
    evaluator.setVariables({"v3", "v2", "v1"});
    // v3 is now index 0, so the result is 2.5 * 2 = 5; an index left from the earlier list would
    // read the last value, 0.
    EXPECT_EQ(evaluator.Evaluate(Values{2, 0, 0}), 5);

    // More texts in turn than are kept: each still evaluates as itself.
    evaluator.setVariables(kNames);
    // The second round asks again for texts that later ones may have displaced, and a mix-up of
    // entries would show as a wrong k.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 12; ++k) {
            evaluator.setFormula("v1+" + std::to_string(k));
            EXPECT_EQ(evaluator.Evaluate(Values{1, 0, 0, 0, 0}), 1 + k);
        }
    EXPECT_EQ(messages.size(), 7U);
}

TEST_F(FormulaEvaluatorTest, TreeHasTheDocumentedShape) {
    assign("-v2*v3+1");
    const ExprNode* root = evaluator.tree();
    ASSERT_EQ(root->kind, NodeKind::Plus);
    ASSERT_EQ(root->left->kind, NodeKind::Negate);  // the sign negates the whole product
    EXPECT_EQ(root->left->left->kind, NodeKind::Times);
    EXPECT_EQ(root->left->left->left->text, "1");  // a variable's text is its index
    EXPECT_EQ(root->right->text, "1");
    EXPECT_EQ(root->right->kind, NodeKind::Number);

    // Groups as ((-2)^v1)^3: the last power is the root, and the minus stays inside the literal's
    // text.
    assign("-2^v1^(3)");
    root = evaluator.tree();
    ASSERT_EQ(root->kind, NodeKind::Power);
    EXPECT_EQ(root->right->text, "3");
    ASSERT_EQ(root->left->kind, NodeKind::Power);
    EXPECT_EQ(root->left->left->text, "-2");

    assign("sinh(v1)");
    EXPECT_EQ(evaluator.tree()->kind, NodeKind::Sh);
    EXPECT_EQ(evaluator.tree()->text, "sinh");
}

TEST_F(FormulaEvaluatorTest, LiteralsConvertWithTheSeparatorOfEvaluation) {
    setDecimalSeparator('.');
    assign("2.5*v1");
    EXPECT_EQ(evaluator.Evaluate(Values{2, 0, 0, 0, 0}), 5);
    setDecimalSeparator(',');
    // The tree keeps the literal as text and Evaluate converts it, so 2.5 stops being a number
    // while the separator is a comma. The failure leaves the tree usable, as the next evaluation
    // shows.
    EXPECT_THROW(evaluator.Evaluate(Values(5)), ConversionError);
    setDecimalSeparator('.');
    EXPECT_EQ(evaluator.Evaluate(Values{2, 0, 0, 0, 0}), 5);
}

// Wraps inner in depth copies of open and adds one closing bracket for each, so open must contain
// exactly one bracket: nested("sin(", "v1", 2) is sin(sin(v1)).
std::string nested(const std::string& open, const std::string& inner, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    text.append(static_cast<std::size_t>(depth), ')');
    return text;
}

TEST_F(FormulaEvaluatorTest, NestingIsBounded) {
    constexpr int kMax = TFormulaEvaluator::kMaxNesting;
    // The limit counts brackets whatever stands before them: a minus or a function name adds no
    // level of its own, so the four forms stop at the same depth.
    for (const std::string open : {"(", "-(", "sin(", "abs(-"}) {
        messages.clear();
        assign(nested(open, "v1", kMax));
        EXPECT_TRUE(evaluator.hasTree()) << open;
        EXPECT_TRUE(messages.empty()) << open;
        evaluator.setFormula(nested(open, "v1", kMax + 1));
        EXPECT_FALSE(evaluator.hasTree()) << open;
        EXPECT_EQ(messages.size(), 1U) << open;
    }
    messages.clear();
    // Far beyond the limit and never closed: it has to end in a single message, not in an
    // exhausted stack.
    evaluator.setFormula(std::string(100000, '('));
    EXPECT_FALSE(evaluator.hasTree());
    EXPECT_EQ(messages.size(), 1U);
}

// Nested trees of every depth give the bits of the same operations done in the same order,
// and the same errors.
TEST_F(FormulaEvaluatorTest, NestedTreesOfAnyDepthGiveTheBitsOfTheirOperations) {
    const Values values{0.7L, 1.3L, 0, 0, 0};
    // Three levels of the tree a round, so the deepest is a few hundred levels.
    for (int depth = 1; depth <= 128; ++depth) {
        // sqrt(...(sqrt(v1*v2+1,5)/v1-0,25)...)/v1-0,25): each level a function and a pair.
        std::string formula = "v1*v2+1,5";
        long double expected = values[0] * values[1] + 1.5L;
        for (int level = 0; level < depth; ++level) {
            formula = "sqrt(" + formula + ")/v1-0,25";
            // Follows the text's order of root, division and subtraction; another order could
            // round differently and change the last bits.
            expected = std::sqrt(expected) / values[0] - 0.25L;
        }
        assign(formula);
        const long double result = evaluator.Evaluate(values);
        // An x87 extended value occupies 10 bytes; the rest of a long double is padding with no
        // defined content, so it stays out of the comparison.
        EXPECT_EQ(std::memcmp(&result, &expected, 10), 0) << "depth " << depth;
        // Joined without brackets, this is A-0,25-A-0,25, about -0.5, and the logarithm of a
        // negative number is invalid.
        assign("ln(" + formula + "-" + formula + ")");
        EXPECT_THROW(evaluator.Evaluate(values), MathError) << "depth " << depth;
    }
}

TEST_F(FormulaEvaluatorTest, LongFlatChainsParseEvaluateAndFree) {
    // Without brackets the nesting limit does not apply, and grouping from the left makes each
    // tree 99999 operators deep. Recursion by one call per level, in evaluating or freeing, would
    // need that much stack.
    constexpr int kTerms = 100000;
    std::string sum = "v1";
    std::string mixed = "1";
    std::string powers = "v2";
    for (int i = 1; i < kTerms; ++i) {
        sum += "+v1";
        // Odd i multiplies and even i divides, so with i from 1 to 99999 there is one
        // multiplication more and a single v2 = 3 remains.
        mixed += (i % 2) ? "*v2" : "/v2";
        powers += "^1";
    }
    assign(sum);
    EXPECT_EQ(evaluator.Evaluate(Values{2, 0, 0, 0, 0}), 2.0L * kTerms);
    assign(mixed);
    EXPECT_EQ(evaluator.Evaluate(Values{0, 3, 0, 0, 0}), 3);
    assign(powers);
    EXPECT_EQ(evaluator.Evaluate(Values{0, 3, 0, 0, 0}), 3);
    assign("0");  // frees the long tree
    EXPECT_TRUE(messages.empty());
}

TEST(FormulaEvaluatorSinkTest, WorksWithoutAMessageSink) {
    // With no callback given, the failed parse shows in hasTree and in the exception from
    // Evaluate.
    TFormulaEvaluator evaluator;
    evaluator.setFormula("(");
    EXPECT_FALSE(evaluator.hasTree());
    EXPECT_THROW(evaluator.Evaluate({}), AppError);
}

}  // namespace
}  // namespace zeadc

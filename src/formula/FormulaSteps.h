#pragma once

// The interpreter's fast way through a formula: the tree as steps, each a function made for
// the forms of its operands (a step below it, a number or variable, or two of those joined
// by an operator). A step works out its operands in the x87 registers and hands its value
// back in one, so a value goes through memory only where a step waits on two steps below.

#include <cstdint>
#include <optional>
#include <vector>

#include "formula/FormulaParser.h"

namespace zeadc {

class FormulaSteps {
  public:
    // Deeper trees are left to the flat program: their steps would nest calls as deep.
    static constexpr int kMaxDepth = 64;

    // The steps of the tree, or none when it is deeper than kMaxDepth. Literals are
    // numbered from left to right, as the flat program numbers them.
    static std::optional<FormulaSteps> of(const ExprNode& tree);

    FormulaSteps(FormulaSteps&&) = default;
    FormulaSteps& operator=(FormulaSteps&&) = default;
    FormulaSteps(const FormulaSteps&) = delete;
    FormulaSteps& operator=(const FormulaSteps&) = delete;

    // The value of the formula, variable k read from values[k] and literal k from
    // literals[k]. Where a value that is not finite reaches a step that could hide it (a
    // divisor, a function's argument, a power's base or exponent) the result is a NaN, as
    // the flat program stops there; + - * carry such a value on to the result. So a result
    // that is finite came from finite values only, by the same steps as the flat program's.
    long double run(const long double* values, const long double* literals) const {
        return root_->function(*root_, values, literals);
    }

    // A number or variable: its index among the literals with kLiteral set, else among the
    // values.
    using Leaf = std::uint32_t;
    static constexpr Leaf kLiteral = 0x80000000U;
    [[gnu::always_inline]] static const long double& leaf(Leaf l, const long double* values,
                                                          const long double* literals) {
        return ((l & kLiteral) != 0 ? literals : values)[l & ~kLiteral];
    }
    struct Step;
    using Function = long double (*)(const Step&, const long double* values,
                                     const long double* literals);
    // A step below, a leaf x, or the leaves x and y joined by an operator; which of them the
    // step's function knows.
    struct Operand {
        const Step* step = nullptr;
        Leaf x = 0;
        Leaf y = 0;
    };
    struct Step {
        Function function = nullptr;
        Operand left;
        Operand right;
    };

  private:
    FormulaSteps() = default;

    std::vector<Step> steps_;  // reserved for every node: the steps never move
    const Step* root_ = nullptr;
};

}  // namespace zeadc

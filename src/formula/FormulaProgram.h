#pragma once

// The interpreter of the formula language: an expression tree flattened into a program for
// a loop that keeps the newest value in a register, run in 80-bit extended precision; and,
// for finite values, the faster ways through the same tree: machine code, or steps where
// there is none.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formula/FormulaMachineCode.h"
#include "formula/FormulaParser.h"
#include "formula/FormulaSteps.h"
#include "platform/Conversions.h"

namespace zeadc {

class FormulaProgram {
  public:
    explicit FormulaProgram(NodePtr tree);

    const ExprNode& tree() const { return *tree_; }

    // The value of the tree, each variable reading values[index]. Throws AppError when a
    // variable has no value, ConversionError for a literal that does not convert, MathError
    // for division by zero, an invalid operation or overflow anywhere in the computation.
    long double evaluate(std::span<const long double> values) const {
        // The machine code as made for the decimal separator in force, with a value for
        // every variable (a formula with an unknown name has no code). A result that is not
        // a NaN is finite and the value, as evaluateOtherwise explains.
        if (code_ && variableCount_ <= static_cast<std::int64_t>(values.size()) &&
            decimalSeparator() == literalSeparator_) [[likely]] {
            const long double result = code_->run(values.data());
            if (!std::isnan(result)) [[likely]]
                return result;
        }
        return evaluateOtherwise(values);
    }

  private:
    // A right operand that is a number or a variable is fused into its operator.
    struct Instruction {
        std::uint32_t op;      // one of the codes in FormulaProgram.cpp
        std::int32_t operand;  // literal slot, variable index or function kind
    };
    struct Literal {
        std::string text;
        long double value = 0;
        bool converts = false;
        // As an exponent: a whole number of magnitude at most 2147483647, and that magnitude.
        bool whole = false;
        std::uint32_t magnitude = 0;
    };

    void compile(const ExprNode& tree);
    long double evaluateOtherwise(std::span<const long double> values) const;
    void convertLiterals(char separator) const;
    bool readsOnlyFiniteValues(std::span<const long double> values) const;
    long double evaluateWithFlags(std::span<const long double> values) const;
    // With kStopAtNonFinite the run returns a value that is not finite as soon as a step
    // could otherwise hide one from the result.
    template <bool kStopAtNonFinite>
    long double run(std::span<const long double> values) const;

    NodePtr tree_;
    std::vector<Instruction> program_;
    // The same formula as steps, for the finite values of the fast way; none for a tree too
    // deep for them.
    std::optional<FormulaSteps> steps_;
    std::size_t stackDepth_ = 0;
    bool unknownVariable_ = false;
    std::int64_t variableCount_ = 0;  // highest variable index + 1
    // Literals are converted with the decimal separator in force at evaluation; the values
    // are kept until the separator changes.
    mutable std::vector<Literal> literals_;
    mutable std::vector<long double> literalValues_;  // the values of literals_, for the steps
    mutable char literalSeparator_ = '\0';
    mutable bool literalsConvert_ = true;
    // The same formula as machine code with the literals' values, made when they convert;
    // none where the system gives no memory to run it from.
    mutable std::optional<FormulaMachineCode> code_;
};

}  // namespace zeadc

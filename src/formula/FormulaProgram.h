#pragma once

// The interpreter of the formula language: an expression tree flattened into a program for
// a loop that keeps the newest value in a register, run in 80-bit extended precision.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formula/FormulaParser.h"
#include "platform/Conversions.h"

namespace zeadc {

class FormulaProgram {
  public:
    explicit FormulaProgram(NodePtr tree);

    const ExprNode& tree() const { return *tree_; }

    // The value of the tree, each variable reading values[index]. Throws AppError when a
    // variable has no value, ConversionError for a literal that does not convert, MathError
    // for division by zero, an invalid operation or overflow anywhere in the computation.
    long double evaluate(std::span<const long double> values) const;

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
    void convertLiterals(char separator) const;
    long double run(std::span<const long double> values) const;

    NodePtr tree_;
    std::vector<Instruction> program_;
    std::size_t stackDepth_ = 0;
    bool unknownVariable_ = false;
    std::int64_t variableCount_ = 0;  // highest variable index + 1
    // Literals are converted with the decimal separator in force at evaluation; the values
    // are kept until the separator changes.
    mutable std::vector<Literal> literals_;
    mutable char literalSeparator_ = '\0';
    mutable bool literalsConvert_ = true;
};

}  // namespace zeadc

#pragma once

// The fastest way through a formula: its tree compiled to x87 machine code that does the
// interpreter's operations on the same operands, each value kept in an x87 register where
// the interpreter passes it from step to step, and the library called as compiled C++
// calls it.

#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "formula/ExecutableMemory.h"
#include "formula/FormulaParser.h"

namespace zeadc {

class FormulaMachineCode {
  public:
    // Deeper trees are left to the interpreter: the compiler descends them recursively.
    static constexpr int kMaxDepth = 256;

    // The code of the tree with literal k (numbered from left to right, as the interpreter
    // numbers them) of the value literals[k]; none for a tree deeper than kMaxDepth, for a
    // variable with no index, or where the system gives no memory to run code from.
    static std::optional<FormulaMachineCode> of(const ExprNode& tree,
                                                std::span<const long double> literals);

    // The value of the formula, variable k read from values[k], or a NaN: where a value
    // that is not finite reaches a step that could hide it (as FormulaSteps::run stops) or
    // the result is not finite. So a result that is not a NaN came from finite values
    // only, by the interpreter's operations.
    long double run(const long double* values) const { return entry_(values); }

  private:
    using Entry = long double (*)(const long double* values);

    explicit FormulaMachineCode(ExecutableMemory memory) : memory_(std::move(memory)) {
        const void* address = memory_.address();
        std::memcpy(&entry_, &address, sizeof entry_);
    }

    ExecutableMemory memory_;
    Entry entry_ = nullptr;
};

}  // namespace zeadc

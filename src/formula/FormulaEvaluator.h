#pragma once

// The formula language of the output formulas: a formula text over named variables is
// parsed into an expression tree when it (or the variable list) is assigned, and the tree
// is evaluated in 80-bit extended precision for a set of variable values.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formula/FormulaParser.h"
#include "formula/FormulaProgram.h"

namespace zeadc {

class TFormulaEvaluator {
  public:
    using MessageSink = std::function<void(const std::string&)>;

    // Shown through the sink after every assignment whose formula does not parse.
    static constexpr const char* kFormulaErrorMessage = "Исправь ошибку в формуле!";
    // Parentheses and function calls nested deeper than this are a syntax error.
    static constexpr int kMaxNesting = kMaxFormulaNesting;

    // A new evaluator holds the formula "0" and no variables.
    explicit TFormulaEvaluator(MessageSink showMessage = {});
    ~TFormulaEvaluator();
    TFormulaEvaluator(const TFormulaEvaluator&) = delete;
    TFormulaEvaluator& operator=(const TFormulaEvaluator&) = delete;

    // Stores the text with ASCII letters lower-cased and parses it against the current
    // variables; a failed parse shows the message and leaves no tree. A text parsed lately
    // against the same variables with the same decimal separator takes that parse again,
    // and a text that did not parse shows the message again.
    void setFormula(std::string text);
    const std::string& formula() const { return formula_; }

    // Replaces the variable names (a name's position is its index into the values) and
    // parses the stored formula again.
    void setVariables(std::vector<std::string> names);
    const std::vector<std::string>& variables() const { return variables_; }

    bool hasTree() const { return program_ != nullptr; }
    const ExprNode* tree() const { return program_ ? &program_->tree() : nullptr; }

    // The value of the tree, each variable reading values[index]. Throws AppError with no
    // tree or when a variable has no value (a name not in the list, or an index past the
    // end of values), ConversionError for a literal that does not convert, MathError for
    // division by zero, an invalid operation or overflow: those raised by the floating-point
    // flags anywhere in the computation. Values that are infinite or NaN are taken as they
    // are (a NaN may pass through to the result, an infinity may vanish, as in 1/v1).
    long double Evaluate(std::span<const long double> values) const {
        if (!program_) [[unlikely]]
            throwWithoutFormula();
        return program_->evaluate(values);
    }

  private:
    // One text as parsed against the current variables: its program, or none.
    struct Parse {
        std::string formula;
        char separator = '\0';
        std::unique_ptr<const FormulaProgram> program;
    };
    // The editor assigns its five formulas in turn on every tick: each keeps its parse.
    static constexpr std::size_t kKeptParses = 8;

    const Parse& parse();
    [[noreturn]] static void throwWithoutFormula();

    MessageSink showMessage_;
    std::string formula_;
    std::vector<std::string> variables_;
    std::vector<Parse> parses_;                // the latest first
    const FormulaProgram* program_ = nullptr;  // that of parses_.front(), or none
};

}  // namespace zeadc

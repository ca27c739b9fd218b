#pragma once

// The formula language of the output formulas: a formula text over named variables is
// parsed into an expression tree when it (or the variable list) is assigned, and the tree
// is evaluated in 80-bit extended precision for a set of variable values.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zeadc {

// Token kinds and node kinds share one numbering.
enum class NodeKind : std::uint32_t {
    End = 0,
    LeftParen = 1,
    RightParen = 2,
    Plus = 3,
    Minus = 4,
    Times = 5,
    Divide = 6,
    Number = 7,
    Variable = 8,
    Negate = 9,
    Cos = 10,
    Sin = 11,
    Tg = 12,
    Ctg = 13,
    Abs = 14,
    Sgn = 15,
    Sqrt = 16,
    Ln = 17,
    Exp = 18,
    ArcSin = 19,
    ArcCos = 20,
    ArcTg = 21,
    ArcCtg = 22,
    Sh = 23,
    Ch = 24,
    Th = 25,
    Cth = 26,
    Heaviside = 27,
    Power = 31,
};

constexpr std::uint32_t kFirstFunctionKind = 10;
constexpr std::uint32_t kLastFunctionKind = 30;

inline bool isFunctionKind(NodeKind kind) {
    const auto code = static_cast<std::uint32_t>(kind);
    return code >= kFirstFunctionKind && code <= kLastFunctionKind;
}

// One node of the expression tree; a node owns its operands. Freeing a tree walks it
// with a work list, so a chain of any length is freed without deep recursion.
struct ExprNode {
    NodeKind kind = NodeKind::End;
    // A number's literal as written, a variable's index in decimal, a function's name.
    std::string text;
    std::unique_ptr<ExprNode> left;   // first operand, the only one of negation and functions
    std::unique_ptr<ExprNode> right;  // second operand of a two-operand operator

    ExprNode(NodeKind k, std::string t) : kind(k), text(std::move(t)) {}
    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;
    ~ExprNode();
};

class TFormulaEvaluator {
  public:
    using MessageSink = std::function<void(const std::string&)>;

    // Shown through the sink after every assignment whose formula does not parse.
    static constexpr const char* kFormulaErrorMessage = "Исправь ошибку в формуле!";
    // Parentheses and function calls nested deeper than this are a syntax error.
    static constexpr int kMaxNesting = 256;

    // A new evaluator holds the formula "0" and no variables.
    explicit TFormulaEvaluator(MessageSink showMessage = {});
    ~TFormulaEvaluator();
    TFormulaEvaluator(const TFormulaEvaluator&) = delete;
    TFormulaEvaluator& operator=(const TFormulaEvaluator&) = delete;

    // Stores the text with ASCII letters lower-cased and parses it against the current
    // variables; a failed parse shows the message and leaves no tree. Every assignment
    // re-parses, even of the same text.
    void setFormula(std::string text);
    const std::string& formula() const { return formula_; }

    // Replaces the variable names (a name's position is its index into the values) and
    // parses the stored formula again.
    void setVariables(std::vector<std::string> names);
    const std::vector<std::string>& variables() const { return variables_; }

    bool hasTree() const { return tree_ != nullptr; }
    const ExprNode* tree() const { return tree_.get(); }

    // The value of the tree, each variable reading values[index]. Throws AppError with no
    // tree or when a variable has no value (a name not in the list, or an index past the
    // end of values), ConversionError for a literal that does not convert, MathError for
    // division by zero, an invalid operation or overflow: those raised by the floating-point
    // flags anywhere in the computation. Values that are infinite or NaN are taken as they
    // are (a NaN may pass through to the result, an infinity may vanish, as in 1/v1).
    long double Evaluate(std::span<const long double> values) const;

  private:
    // The tree flattened into postfix order for a loop that keeps the newest value in a
    // register; a right operand that is a number or a variable is fused into its operator.
    struct Instruction {
        std::uint32_t op;      // one of the codes in FormulaEvaluator.cpp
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

    void parse();
    void compile();
    void convertLiterals(char separator) const;
    bool readsOnlyFiniteValues(std::span<const long double> values) const;
    long double evaluateWithFlags(std::span<const long double> values) const;
    // With kStopAtNonFinite the run returns a value that is not finite as soon as a step
    // could otherwise hide one from the result.
    template <bool kStopAtNonFinite>
    long double run(std::span<const long double> values) const;

    MessageSink showMessage_;
    std::string formula_;
    std::vector<std::string> variables_;
    std::unique_ptr<ExprNode> tree_;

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

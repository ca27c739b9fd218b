#pragma once

// The formula language: its tokens, the expression tree, and the parser that turns one line
// of formula text over named variables into a tree.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

using NodePtr = std::unique_ptr<ExprNode>;

// Parentheses and function calls nested deeper than this are a syntax error.
inline constexpr int kMaxFormulaNesting = 256;

// The tree of the whole text (already lower-cased), a variable's index being the position of
// its name in variables; none when the text is not a formula. Numbers are read with the
// given decimal separator.
NodePtr parseFormula(std::string_view text, const std::vector<std::string>& variables,
                     char separator);

}  // namespace zeadc

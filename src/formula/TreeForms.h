#pragma once

// What the fast ways through a formula's tree ask of a node: which of the four arithmetic
// operators it is, and whether it is a leaf (a number or a variable).

#include <optional>

#include "formula/FormulaParser.h"

namespace zeadc {

enum class ArithmeticOp { Add, Subtract, Multiply, Divide };

inline std::optional<ArithmeticOp> arithmeticOp(NodeKind kind) {
    switch (kind) {
        case NodeKind::Plus:
            return ArithmeticOp::Add;
        case NodeKind::Minus:
            return ArithmeticOp::Subtract;
        case NodeKind::Times:
            return ArithmeticOp::Multiply;
        case NodeKind::Divide:
            return ArithmeticOp::Divide;
        default:
            return std::nullopt;
    }
}

inline bool isLeaf(const ExprNode& node) {
    return node.left == nullptr;
}

}  // namespace zeadc

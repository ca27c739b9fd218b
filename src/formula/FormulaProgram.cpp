#include "formula/FormulaProgram.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "formula/ExtendedMath.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc {

namespace {

using namespace extended;

// Instruction codes. An operator takes its right operand from the register and its left
// from the stack, or, fused with a leaf, its left from the register and its right from a
// literal slot or a variable.
enum : std::uint32_t {
    kPushLiteral,
    kPushVariable,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kWithLiteral = 8,
    kWithVariable = 16,
    kNegate = 24,
    kLoadLiteral,  // the first leaf: nothing in the register to keep
    kLoadVariable,
    kFunction = 32,  // plus the function's kind: the function of the register
    kNoOp = 0xFFFFFFFF,
};

std::uint32_t binaryOp(NodeKind kind) {
    switch (kind) {
        case NodeKind::Plus:
            return kAdd;
        case NodeKind::Minus:
            return kSubtract;
        case NodeKind::Times:
            return kMultiply;
        case NodeKind::Divide:
            return kDivide;
        case NodeKind::Power:
            return kPower;
        default:
            return kNoOp;
    }
}

}  // namespace

FormulaProgram::FormulaProgram(NodePtr tree) : tree_(std::move(tree)) {
    compile(*tree_);
}

// Flattens the tree in postfix order (left operand before right) without recursion.
void FormulaProgram::compile(const ExprNode& tree) {
    program_.clear();
    literals_.clear();
    literalSeparator_ = '\0';
    unknownVariable_ = false;
    variableCount_ = 0;
    stackDepth_ = 0;

    std::size_t depth = 0;  // values below the one in the register
    auto pushLeaf = [&](const ExprNode& node) {
        const bool first = program_.empty();
        if (node.kind == NodeKind::Number) {
            literals_.push_back({node.text, 0.0L, false});
            program_.push_back({first ? kLoadLiteral : kPushLiteral,
                                static_cast<std::int32_t>(literals_.size() - 1)});
        } else {
            const long index = std::stol(node.text);
            if (index < 0) unknownVariable_ = true;
            if (index + 1 > variableCount_) variableCount_ = index + 1;
            program_.push_back(
                {first ? kLoadVariable : kPushVariable, static_cast<std::int32_t>(index)});
        }
        stackDepth_ = std::max(stackDepth_, ++depth);
    };
    auto emitOperator = [&](const ExprNode& node) {
        const std::uint32_t op = binaryOp(node.kind);
        if (node.kind == NodeKind::Negate) {
            program_.push_back({kNegate, 0});
            return;
        }
        if (op == kNoOp) {
            program_.push_back({kFunction + static_cast<std::uint32_t>(node.kind), 0});
            return;
        }
        --depth;
        // A leaf right operand was pushed just before: read it in place instead.
        Instruction& last = program_.back();
        if (last.op == kPushLiteral || last.op == kPushVariable) {
            last.op = op + (last.op == kPushLiteral ? kWithLiteral : kWithVariable);
            return;
        }
        program_.push_back({op, 0});
    };

    struct Visit {
        const ExprNode* node;
        bool operandsDone;
    };
    std::vector<Visit> work{{&tree, false}};
    while (!work.empty()) {
        Visit visit = work.back();
        work.pop_back();
        if (!visit.node->left) {
            pushLeaf(*visit.node);
        } else if (visit.operandsDone) {
            emitOperator(*visit.node);
        } else {
            work.push_back({visit.node, true});
            if (visit.node->right) work.push_back({visit.node->right.get(), false});
            work.push_back({visit.node->left.get(), false});
        }
    }
}

void FormulaProgram::convertLiterals(char separator) const {
    literalsConvert_ = true;
    for (Literal& literal : literals_) {
        const auto value = tryStrToFloat(literal.text);
        literal.converts = value.has_value();
        literal.value = value.value_or(0.0L);
        const auto magnitude = wholeMagnitude(literal.value);
        literal.whole = magnitude.has_value();
        literal.magnitude = magnitude.value_or(0);
        literalsConvert_ = literalsConvert_ && literal.converts;
    }
    literalSeparator_ = separator;
}

long double FormulaProgram::evaluate(std::span<const long double> values) const {
    if (unknownVariable_ || variableCount_ > static_cast<std::int64_t>(values.size())) [[unlikely]]
        throw AppError("Нет значения переменной формулы");
    if (const char separator = decimalSeparator(); separator != literalSeparator_) [[unlikely]]
        convertLiterals(separator);
    if (!literalsConvert_) [[unlikely]]
        for (const Literal& literal : literals_)
            if (!literal.converts) strToFloat(literal.text);  // throws its ConversionError

    // The flags are read once, after the run. Flags left raised by earlier work elsewhere
    // are told apart by clearing them and running the same program again.
    volatile long double result = run(values);  // volatile: no arithmetic moves past
    int raised = std::fetestexcept(kMathFlags);
    if (raised != 0) [[unlikely]] {
        std::feclearexcept(kMathFlags);
        result = run(values);
        raised = std::fetestexcept(kMathFlags);
        std::feclearexcept(kMathFlags);
    }
    throwOnMathFlags(raised);
    return result;
}

long double FormulaProgram::run(std::span<const long double> values) const {
    constexpr std::size_t kSmallStack = 32;
    std::array<long double, kSmallStack + 1> small;
    std::vector<long double> large;
    long double* stack = small.data();
    if (stackDepth_ > kSmallStack) {
        large.resize(stackDepth_ + 1);
        stack = large.data();
    }
    // acc holds the newest value, stack the older ones; the depth and the variable indices
    // were checked when the program was made and at the start of evaluate.
    const Literal* literals = literals_.data();
    const long double* vars = values.data();
    long double acc = 0;
    long double* end = stack;
    for (const Instruction& in : program_) {
        const auto at = in.operand;
        switch (in.op) {
            case kPushLiteral:
                *end++ = acc, acc = literals[at].value;
                break;
            case kPushVariable:
                *end++ = acc, acc = vars[at];
                break;
            case kLoadLiteral:
                acc = literals[at].value;
                break;
            case kLoadVariable:
                acc = vars[at];
                break;
            case kAdd:
                acc = *--end + acc;
                break;
            case kSubtract:
                acc = *--end - acc;
                break;
            case kMultiply:
                acc = *--end * acc;
                break;
            case kDivide:
                acc = *--end / acc;
                break;
            case kPower: {
                const long double base = *--end;
                acc = power(base, acc);
                break;
            }
            case kAdd + kWithLiteral:
                acc = acc + literals[at].value;
                break;
            case kSubtract + kWithLiteral:
                acc = acc - literals[at].value;
                break;
            case kMultiply + kWithLiteral:
                acc = acc * literals[at].value;
                break;
            case kDivide + kWithLiteral:
                acc = acc / literals[at].value;
                break;
            case kPower + kWithLiteral: {
                const Literal& exponent = literals[at];
                acc = exponent.whole ? wholePower(acc, exponent.value, exponent.magnitude)
                                     : power(acc, exponent.value);
                break;
            }
            case kAdd + kWithVariable:
                acc = acc + vars[at];
                break;
            case kSubtract + kWithVariable:
                acc = acc - vars[at];
                break;
            case kMultiply + kWithVariable:
                acc = acc * vars[at];
                break;
            case kDivide + kWithVariable:
                acc = acc / vars[at];
                break;
            case kPower + kWithVariable:
                acc = power(acc, vars[at]);
                break;
            case kNegate:
                acc = -acc;
                break;
            default:
                // The function range: the function of the register.
                acc = functionOf(static_cast<NodeKind>(in.op - kFunction), acc);
                break;
        }
    }
    return acc;
}

}  // namespace zeadc

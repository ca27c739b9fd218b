#include "formula/FormulaSteps.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "formula/ExtendedMath.h"
#include "formula/TreeForms.h"

namespace zeadc {

namespace {

using namespace extended;
using Step = FormulaSteps::Step;
using Operand = FormulaSteps::Operand;
using Leaf = FormulaSteps::Leaf;
using Function = FormulaSteps::Function;

// What an operand is: a step below, a leaf, or two leaves joined by + - * /.
enum class Form { StepBelow, OneLeaf, Add, Subtract, Multiply, Divide };
constexpr std::size_t kForms = 6;
using Op = ArithmeticOp;
constexpr std::size_t kOps = 4;

constexpr long double kStopped = std::numeric_limits<long double>::quiet_NaN();

// Inlined into every step, so that a step's operands never wait in memory across a call.
#define ZEADC_IN_STEP [[gnu::always_inline]] inline

ZEADC_IN_STEP bool stops(long double value) {
    return !std::isfinite(value);
}

template <Op op>
ZEADC_IN_STEP long double apply(long double l, long double r) {
    if constexpr (op == Op::Add) {
        return l + r;
    } else if constexpr (op == Op::Subtract) {
        return l - r;
    } else if constexpr (op == Op::Multiply) {
        return l * r;
    } else {
        return l / r;
    }
}

template <Form form>
ZEADC_IN_STEP long double valueOf(const Operand& o, const long double* v, const long double* k) {
    if constexpr (form == Form::StepBelow) {
        return o.step->function(*o.step, v, k);
    } else if constexpr (form == Form::OneLeaf) {
        return FormulaSteps::leaf(o.x, v, k);
    } else {
        constexpr auto op = static_cast<Op>(static_cast<int>(form) - static_cast<int>(Form::Add));
        const long double& y = FormulaSteps::leaf(o.y, v, k);
        if constexpr (op == Op::Divide)
            if (stops(y)) return kStopped;
        return apply<op>(FormulaSteps::leaf(o.x, v, k), y);
    }
}

// The operand that calls a step goes first, so the other one is worked out after it in the
// registers and nothing waits in memory across the call. Operands have no effects, so
// their order changes no value.
template <Op op, Form left, Form right>
long double binary(const Step& s, const long double* v, const long double* k) {
    long double l = 0;
    long double r = 0;
    if constexpr (right == Form::StepBelow && left != Form::StepBelow) {
        r = valueOf<right>(s.right, v, k);
        l = valueOf<left>(s.left, v, k);
    } else {
        l = valueOf<left>(s.left, v, k);
        r = valueOf<right>(s.right, v, k);
    }
    // A divisor that is not finite would vanish from the quotient.
    if constexpr (op == Op::Divide)
        if (stops(r)) return kStopped;
    return apply<op>(l, r);
}

template <Form form>
long double negation(const Step& s, const long double* v, const long double* k) {
    return -valueOf<form>(s.left, v, k);
}

// A leaf argument is read where it lies, so that the library gets it from memory.
template <std::uint32_t kind, Form form>
long double function(const Step& s, const long double* v, const long double* k) {
    if constexpr (form == Form::OneLeaf) {
        const long double& x = FormulaSteps::leaf(s.left.x, v, k);
        if (stops(x)) return kStopped;
        readAgainFromMemory();
        return functionOf(static_cast<NodeKind>(kind), x);
    } else {
        const long double x = valueOf<form>(s.left, v, k);
        if (stops(x)) return kStopped;
        return functionOf(static_cast<NodeKind>(kind), x);
    }
}

// The exponent is always a leaf.
template <Form form>
long double raise(const Step& s, const long double* v, const long double* k) {
    const long double base = valueOf<form>(s.left, v, k);
    const long double& exponent = FormulaSteps::leaf(s.right.x, v, k);
    if (stops(base) || stops(exponent)) return kStopped;
    return finitePower(base, exponent);
}

// A formula that is one leaf or one pair of leaves.
template <Form form>
long double whole(const Step& s, const long double* v, const long double* k) {
    return valueOf<form>(s.left, v, k);
}

template <template <Form> typename Make, std::size_t... forms>
constexpr std::array<Function, kForms> byForm(std::index_sequence<forms...>) {
    return {Make<static_cast<Form>(forms)>::function...};
}

template <Form form>
struct MakeNegation {
    static constexpr Function function = &negation<form>;
};
template <Form form>
struct MakeRaise {
    static constexpr Function function = &raise<form>;
};
template <Form form>
struct MakeWhole {
    static constexpr Function function = &whole<form>;
};

constexpr auto kNegations = byForm<MakeNegation>(std::make_index_sequence<kForms>{});
constexpr auto kRaises = byForm<MakeRaise>(std::make_index_sequence<kForms>{});
constexpr auto kWholes = byForm<MakeWhole>(std::make_index_sequence<kForms>{});

template <std::size_t... i>
constexpr std::array<Function, kOps * kForms * kForms> binaries(std::index_sequence<i...>) {
    return {&binary<static_cast<Op>(i / (kForms * kForms)), static_cast<Form>(i / kForms % kForms),
                    static_cast<Form>(i % kForms)>...};
}
constexpr auto kBinaries = binaries(std::make_index_sequence<kOps * kForms * kForms>{});

constexpr std::uint32_t kFunctions = kLastFunctionKind - kFirstFunctionKind + 1;

template <std::size_t... i>
constexpr std::array<Function, kFunctions * kForms> functions(std::index_sequence<i...>) {
    return {&function<static_cast<std::uint32_t>(kFirstFunctionKind + i / kForms),
                      static_cast<Form>(i % kForms)>...};
}
constexpr auto kFunctionSteps = functions(std::make_index_sequence<kFunctions * kForms>{});

std::size_t nodesOf(const ExprNode& tree) {
    std::size_t count = 0;
    std::vector<const ExprNode*> pending{&tree};
    while (!pending.empty()) {
        const ExprNode* node = pending.back();
        pending.pop_back();
        ++count;
        if (node->left) pending.push_back(node->left.get());
        if (node->right) pending.push_back(node->right.get());
    }
    return count;
}

// Builds the steps depth first, left before right, numbering the literals in that order.
class StepBuilder {
  public:
    explicit StepBuilder(std::vector<Step>& steps) : steps_(steps) {}

    // The operand for node, and its form; false when the tree is too deep.
    bool build(const ExprNode& node, int depth, Operand& operand, Form& form) {
        if (depth > FormulaSteps::kMaxDepth) return false;
        if (isLeaf(node)) {
            operand.x = leafOf(node);
            form = Form::OneLeaf;
            return true;
        }
        const auto op = arithmeticOp(node.kind);
        if (op && isLeaf(*node.left) && isLeaf(*node.right)) {
            operand.x = leafOf(*node.left);
            operand.y = leafOf(*node.right);
            form = static_cast<Form>(static_cast<int>(Form::Add) + static_cast<int>(*op));
            return true;
        }
        Step step;
        Form left = Form::OneLeaf;
        Form right = Form::OneLeaf;
        if (!build(*node.left, depth + 1, step.left, left)) return false;
        if (node.right && !build(*node.right, depth + 1, step.right, right)) return false;
        const auto l = static_cast<std::size_t>(left);
        if (op) {
            const auto r = static_cast<std::size_t>(right);
            step.function = kBinaries[(static_cast<std::size_t>(*op) * kForms + l) * kForms + r];
        } else if (node.kind == NodeKind::Power) {
            step.function = kRaises[l];
        } else if (node.kind == NodeKind::Negate) {
            step.function = kNegations[l];
        } else {
            const auto kind = static_cast<std::uint32_t>(node.kind) - kFirstFunctionKind;
            step.function = kFunctionSteps[kind * kForms + l];
        }
        steps_.push_back(step);
        operand.step = &steps_.back();
        form = Form::StepBelow;
        return true;
    }

  private:
    Leaf leafOf(const ExprNode& node) {
        if (node.kind == NodeKind::Number) return FormulaSteps::kLiteral | literals_++;
        return static_cast<Leaf>(std::stol(node.text));
    }

    std::vector<Step>& steps_;
    std::uint32_t literals_ = 0;
};

}  // namespace

std::optional<FormulaSteps> FormulaSteps::of(const ExprNode& tree) {
    FormulaSteps steps;
    // One more for a formula that is a leaf or a pair of leaves.
    steps.steps_.reserve(nodesOf(tree) + 1);
    StepBuilder builder(steps.steps_);
    Operand root;
    Form form = Form::OneLeaf;
    if (!builder.build(tree, 0, root, form)) return std::nullopt;
    if (form == Form::StepBelow) {
        steps.root_ = root.step;
    } else {
        steps.steps_.push_back({kWholes[static_cast<std::size_t>(form)], root, {}});
        steps.root_ = &steps.steps_.back();
    }
    return steps;
}

}  // namespace zeadc

#include "formula/FormulaMachineCode.h"

#include <math.h>  // the C names of the library's functions, whose addresses the code calls

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formula/ExtendedMath.h"
#include "formula/TreeForms.h"

namespace zeadc {

namespace {

using namespace extended;

// --- What the code calls, each as compiled C++ calls it: a long double argument in memory
// on the stack, the value handed back on the x87 stack.

using Unary = long double (*)(long double);
using Binary = long double (*)(long double, long double);

template <std::uint32_t kind>
long double functionAt(long double x) {
    return functionOf(static_cast<NodeKind>(kind), x);
}

constexpr std::uint32_t kFunctions = kLastFunctionKind - kFirstFunctionKind + 1;

template <std::size_t... i>
constexpr std::array<Unary, kFunctions> functionsAt(std::index_sequence<i...>) {
    return {&functionAt<static_cast<std::uint32_t>(kFirstFunctionKind + i)>...};
}
constexpr auto kFunctionsAt = functionsAt(std::make_index_sequence<kFunctions>{});

long double powerAt(long double x, long double y) {
    return finitePower(x, y);
}

// The library's own function where the language's is the library call alone (sine and
// cosine after the range test the code makes itself).
Unary libraryFunction(NodeKind kind) {
    switch (kind) {
        case NodeKind::Sin:
            return &::sinl;
        case NodeKind::Cos:
            return &::cosl;
        case NodeKind::Exp:
            return &::expl;
        case NodeKind::Ln:
            return &::logl;
        default:
            return kFunctionsAt[static_cast<std::uint32_t>(kind) - kFirstFunctionKind];
    }
}

template <typename Function>
std::uint64_t addressOf(Function function) {
    return reinterpret_cast<std::uintptr_t>(function);
}

// --- Bytes, with jumps to labels and RIP-relative loads of constants placed after the code.

class Assembler {
  public:
    using Label = std::size_t;

    void emit(std::initializer_list<std::uint8_t> bytes) {
        code_.insert(code_.end(), bytes.begin(), bytes.end());
    }
    void imm32(std::int32_t value) { put(code_.size(), value, 4); }
    void imm64(std::uint64_t value) { put(code_.size(), value, 8); }
    std::size_t size() const { return code_.size(); }
    void patch32(std::size_t at, std::int32_t value) { put(at, value, 4, false); }

    Label label() {
        labels_.push_back(kUnbound);
        return labels_.size() - 1;
    }
    void bind(Label label) { labels_[label] = code_.size(); }
    // A jump with the condition byte of its two-byte form (0x0F cc), or always.
    void jump(Label label, std::uint8_t condition = 0) {
        if (condition != 0)
            emit({0x0F, condition});
        else
            emit({0xE9});
        jumps_.push_back({code_.size(), label});
        imm32(0);
    }

    // A constant's place after the code; `at` bytes into it are addressed by ripTo.
    std::size_t constant(const void* bytes, std::size_t size) {
        const std::size_t at = pool_.size();
        const auto* begin = static_cast<const std::uint8_t*>(bytes);
        pool_.insert(pool_.end(), begin, begin + size);
        pool_.resize((pool_.size() + 15) / 16 * 16, 0);
        return at;
    }
    // The 32-bit displacement that ends an instruction addressing a constant from RIP.
    void ripTo(std::size_t poolOffset) {
        constants_.push_back({code_.size(), poolOffset});
        imm32(0);
    }

    std::vector<std::uint8_t> finish() {
        for (const auto& [at, label] : jumps_)
            patch32(at, static_cast<std::int32_t>(labels_[label] - (at + 4)));
        code_.resize((code_.size() + 15) / 16 * 16, 0xCC);
        const std::size_t pool = code_.size();
        for (const auto& [at, offset] : constants_)
            patch32(at, static_cast<std::int32_t>(pool + offset - (at + 4)));
        code_.insert(code_.end(), pool_.begin(), pool_.end());
        return std::move(code_);
    }

  private:
    static constexpr std::size_t kUnbound = std::numeric_limits<std::size_t>::max();

    template <typename T>
    void put(std::size_t at, T value, std::size_t bytes, bool append = true) {
        auto bits = static_cast<std::uint64_t>(value);
        if (append) code_.resize(code_.size() + bytes);
        for (std::size_t i = 0; i < bytes; ++i, bits >>= 8)
            code_[at + i] = static_cast<std::uint8_t>(bits & 0xFF);
    }

    std::vector<std::uint8_t> code_;
    std::vector<std::uint8_t> pool_;
    std::vector<std::size_t> labels_;
    std::vector<std::pair<std::size_t, Label>> jumps_;
    std::vector<std::pair<std::size_t, std::size_t>> constants_;
};

// --- The compiler.

using Op = ArithmeticOp;

// The extended value of a number is the literal's, to the bit.
bool sameBits(long double widened, const long double& literal) {
    return std::memcmp(&widened, &literal, 10) == 0;
}

// The last byte of FADDP/FMULP/FSUBP/FDIVP ST(1),ST(0) (ST(1) := ST(1) op ST(0)) and of
// their reversed forms (ST(1) := ST(0) op ST(1)), after the byte 0xDE.
std::uint8_t popping(Op op, bool reversed) {
    switch (op) {
        case Op::Add:
            return 0xC1;
        case Op::Multiply:
            return 0xC9;
        case Op::Subtract:
            return reversed ? 0xE1 : 0xE9;
        case Op::Divide:
            return reversed ? 0xF1 : 0xF9;
    }
    return 0;
}

constexpr int kRegisters = 8;  // the x87 stack
// A value that needs more registers than this is worked out with nothing below it, so that
// one waiting value and its own work fit the stack.
constexpr int kLightRegisters = 5;
// Below the stack pointer: the arguments of a call, then the values that wait across one.
constexpr std::int32_t kArgumentBytes = 32;
constexpr std::int32_t kSlotBytes = 16;
constexpr long kMaxVariable = 1L << 24;

// Conditions of the two-byte jumps after a comparison that sets ZF, PF and CF.
constexpr std::uint8_t kBelowOrEqual = 0x86;
constexpr std::uint8_t kNotEqual = 0x85;

class Compiler {
  public:
    explicit Compiler(std::span<const long double> literals) : literals_(literals) {}

    std::optional<std::vector<std::uint8_t>> compile(const ExprNode& tree) {
        if (!survey(tree, 0) || nextLiteral_ != literals_.size()) return std::nullopt;
        // A formula worked out in the registers alone needs no frame: it reads the values
        // where the caller's pointer points.
        framed_ = heavy(tree);
        placeConstants();
        prologue();
        value(tree);
        // A value that is not finite leaves as a NaN, which the caller tells apart cheaply.
        stopUnlessFinite();
        epilogue();
        stops();
        if (framed_) as_.patch32(frameAt_, kArgumentBytes + kSlotBytes * maxSlots_ + 8);
        if (failed_ || depth_ != 1) return std::nullopt;
        return as_.finish();
    }

  private:
    // How a value is worked out: whether it calls a function (which needs the x87 stack
    // empty below its argument), and how many registers it needs with nothing below it.
    struct Shape {
        bool calls = false;
        int registers = 1;
    };

    // Shapes every node and numbers the leaves; false for what the compiler does not take.
    bool survey(const ExprNode& node, int depth) {
        if (depth > FormulaMachineCode::kMaxDepth) return false;
        Shape shape;
        if (isLeaf(node)) {
            if (node.kind == NodeKind::Number) {
                if (nextLiteral_ >= literals_.size()) return false;
                literalOf_[&node] = nextLiteral_++;
            } else {
                const long index = std::stol(node.text);
                if (index < 0 || index > kMaxVariable) return false;
                variableOf_[&node] = static_cast<std::int32_t>(index);
            }
            shapes_[&node] = shape;
            return true;
        }
        if (!survey(*node.left, depth + 1)) return false;
        if (node.right && !survey(*node.right, depth + 1)) return false;
        const Shape& left = shapes_[node.left.get()];
        if (const auto op = arithmeticOp(node.kind)) {
            shape = binaryShape(*node.left, *node.right, *op == Op::Divide);
        } else if (node.kind == NodeKind::Negate) {
            shape = left;
        } else {
            // The argument is tested with two registers above it; a call takes it alone.
            shape.registers = std::max(left.registers, 3);
            shape.calls = left.calls || !inline_(node);
        }
        shapes_[&node] = shape;
        return true;
    }

    // Functions and powers worked out in the registers, without a call.
    bool inline_(const ExprNode& node) const {
        if (node.kind == NodeKind::Abs || node.kind == NodeKind::Sqrt) return true;
        return node.kind == NodeKind::Power && wholeExponent(*node.right).has_value();
    }

    std::optional<std::uint32_t> wholeExponent(const ExprNode& exponent) const {
        if (exponent.kind != NodeKind::Number) return std::nullopt;
        return wholeMagnitude(literals_[literalOf_.at(&exponent)]);
    }

    bool heavy(const ExprNode& node) const {
        const Shape& shape = shapes_.at(&node);
        return shape.calls || shape.registers > kLightRegisters;
    }

    // Of two light operands, the one that needs more registers goes first.
    bool leftFirst(const ExprNode& l, const ExprNode& r, bool divide) const {
        return lightCost(l, r, divide, true) <= lightCost(l, r, divide, false);
    }
    int lightCost(const ExprNode& l, const ExprNode& r, bool divide, bool leftFirst) const {
        const int cl = shapes_.at(&l).registers;
        const int cr = shapes_.at(&r).registers;
        // The divisor is tested where it lies: second, above the dividend; or first.
        return leftFirst ? std::max({cl, 1 + cr, divide ? 4 : 0})
                         : std::max({cr, 1 + cl, divide ? 3 : 0});
    }

    Shape binaryShape(const ExprNode& l, const ExprNode& r, bool divide) const {
        const Shape& sl = shapes_.at(&l);
        const Shape& sr = shapes_.at(&r);
        Shape shape;
        shape.calls = sl.calls || sr.calls;
        const bool hl = heavy(l);
        const bool hr = heavy(r);
        if (hl && hr)
            shape.registers = std::max({sl.registers, sr.registers, divide ? 3 : 2});
        else if (hl)
            shape.registers = lightCost(l, r, divide, true);
        else if (hr)
            shape.registers = lightCost(l, r, divide, false);
        else
            shape.registers =
                std::min(lightCost(l, r, divide, true), lightCost(l, r, divide, false));
        return shape;
    }

    void placeConstants() {
        for (const long double& literal : literals_) {
            std::array<std::uint8_t, 16> bytes{};
            std::memcpy(bytes.data(), &literal, 10);
            literalAt_.push_back(as_.constant(bytes.data(), bytes.size()));
            narrowAt_.push_back(narrowConstant(literal));
        }
        infinity_ = floatConstant(std::numeric_limits<float>::infinity());
        trigLimit_ = floatConstant(static_cast<float>(kTrigLimit));
        nan_ = floatConstant(std::numeric_limits<float>::quiet_NaN());
    }
    std::size_t floatConstant(float value) { return as_.constant(&value, sizeof value); }

    // The literal as a float or a double that holds it exactly, and that size; size 0 when
    // neither does. The ranges are tested first, so no conversion raises a flag.
    std::pair<std::size_t, std::size_t> narrowConstant(const long double& literal) {
        const long double magnitude = std::fabs(literal);
        if (magnitude >= std::numeric_limits<float>::min() &&
            magnitude <= std::numeric_limits<float>::max()) {
            const auto narrow = static_cast<float>(literal);
            if (sameBits(narrow, literal)) return {floatConstant(narrow), sizeof narrow};
        }
        if (magnitude >= std::numeric_limits<double>::min() &&
            magnitude <= std::numeric_limits<double>::max()) {
            const auto narrow = static_cast<double>(literal);
            if (sameBits(narrow, literal)) return {as_.constant(&narrow, sizeof narrow), 8};
        }
        return {0, 0};
    }

    // push rbp; mov rbp,rsp; push rbx; sub rsp,frame; mov rbx,rdi: the values' pointer
    // kept across calls.
    void prologue() {
        if (!framed_) return;
        as_.emit({0x55, 0x48, 0x89, 0xE5, 0x53, 0x48, 0x81, 0xEC});
        frameAt_ = as_.size();
        as_.imm32(0);
        as_.emit({0x48, 0x89, 0xFB});
    }
    // mov rbx,[rbp-8]; leave; ret.
    void epilogue() {
        if (framed_) as_.emit({0x48, 0x8B, 0x5D, 0xF8, 0xC9});
        as_.emit({0xC3});
    }
    // The ModRM byte of [values+disp32] with the register field reg: rbx in a frame, else rdi.
    std::uint8_t valuesPlus(std::uint8_t reg) const {
        return static_cast<std::uint8_t>(0x80 | (reg << 3) | (framed_ ? 3 : 7));
    }

    // A stop leaves the registers in use, a NaN as the value and returns.
    void stops() {
        const Assembler::Label exit = as_.label();
        for (int depth = 0; depth <= kRegisters; ++depth) {
            if (!stopAt_[depth]) continue;
            as_.bind(*stopAt_[depth]);
            for (int i = 0; i < depth; ++i) as_.emit({0xDD, 0xD8});  // fstp st(0)
            as_.jump(exit);
        }
        as_.bind(exit);
        as_.emit({0xD9, 0x05});  // fld dword [rip+nan]
        as_.ripTo(nan_);
        epilogue();
    }

    void push(int count = 1) {
        depth_ += count;
        if (depth_ > kRegisters) failed_ = true;
    }
    void pop(int count = 1) { depth_ -= count; }

    // fld tbyte [leaf]; a literal that a float or a double holds exactly is loaded from one,
    // the same value in fewer steps than an extended load.
    void load(const ExprNode& leaf) {
        if (leaf.kind == NodeKind::Number) {
            const std::size_t k = literalOf_.at(&leaf);
            const long double& literal = literals_[k];
            if (sameBits(literal, 1.0L)) {
                as_.emit({0xD9, 0xE8});  // fld1
            } else if (sameBits(literal, 0.0L)) {
                as_.emit({0xD9, 0xEE});  // fldz
            } else if (narrowAt_[k].second == 4) {
                as_.emit({0xD9, 0x05});  // fld dword
                as_.ripTo(narrowAt_[k].first);
            } else if (narrowAt_[k].second == 8) {
                as_.emit({0xDD, 0x05});  // fld qword
                as_.ripTo(narrowAt_[k].first);
            } else {
                as_.emit({0xDB, 0x2D});  // fld tbyte
                as_.ripTo(literalAt_[k]);
            }
        } else {
            as_.emit({0xDB, valuesPlus(5)});
            as_.imm32(variableOf_.at(&leaf) * 16);
        }
        push();
    }

    // The leaf's 16 bytes to [rsp+offset] through rax, as compiled C++ passes a value that
    // lies in memory: the callee reads it back in parts, which an x87 store would delay.
    void copy(const ExprNode& leaf, std::int32_t offset) {
        for (std::int32_t half = 0; half < 16; half += 8) {
            if (leaf.kind == NodeKind::Number) {
                as_.emit({0x48, 0x8B, 0x05});  // mov rax,[rip+literal]
                as_.ripTo(literalAt_[literalOf_.at(&leaf)] + static_cast<std::size_t>(half));
            } else {
                as_.emit({0x48, 0x8B, valuesPlus(0)});  // mov rax,[values+disp]
                as_.imm32(variableOf_.at(&leaf) * 16 + half);
            }
            as_.emit({0x48, 0x89, 0x84, 0x24});  // mov [rsp+disp],rax
            as_.imm32(offset + half);
        }
    }

    // fstp tbyte [rsp+offset] / fld tbyte [rsp+offset]
    void store(std::int32_t offset) {
        as_.emit({0xDB, 0xBC, 0x24});
        as_.imm32(offset);
        pop();
    }
    void reload(std::int32_t offset) {
        as_.emit({0xDB, 0xAC, 0x24});
        as_.imm32(offset);
        push();
    }

    // Stops unless the value on top is finite: |x| < inf, which a NaN fails too.
    void stopUnlessFinite() {
        if (depth_ + 2 > kRegisters) failed_ = true;
        as_.emit({0xD9, 0xC0, 0xD9, 0xE1, 0xD9, 0x05});  // fld st(0); fabs; fld dword [inf]
        as_.ripTo(infinity_);
        as_.emit({0xDF, 0xE9, 0xDD, 0xD8});  // fucomip st,st(1); fstp st(0)
        auto& stop = stopAt_[depth_];
        if (!stop) stop = as_.label();
        as_.jump(*stop, kBelowOrEqual);
    }

    void value(const ExprNode& node) {
        if (isLeaf(node)) {
            load(node);
        } else if (const auto op = arithmeticOp(node.kind)) {
            binary(node, *op);
        } else if (node.kind == NodeKind::Negate) {
            value(*node.left);
            as_.emit({0xD9, 0xE0});  // fchs
        } else if (node.kind == NodeKind::Power) {
            power(node);
        } else {
            function(node);
        }
    }

    void binary(const ExprNode& node, Op op) {
        const ExprNode& l = *node.left;
        const ExprNode& r = *node.right;
        const bool divide = op == Op::Divide;
        const bool hl = heavy(l);
        const bool hr = heavy(r);
        bool reversed = false;
        if (hl && hr) {
            // The left value waits in memory across the right one's calls.
            if (!framed_) failed_ = true;
            value(l);
            const std::int32_t slot = kArgumentBytes + kSlotBytes * slots_;
            maxSlots_ = std::max(maxSlots_, ++slots_);
            store(slot);
            value(r);
            if (divide) stopUnlessFinite();
            reload(slot);
            --slots_;
            reversed = true;
        } else if (hr || (!hl && !leftFirst(l, r, divide))) {
            value(r);
            if (divide) stopUnlessFinite();
            value(l);
            reversed = true;
        } else {
            value(l);
            value(r);
            if (divide) stopUnlessFinite();
        }
        as_.emit({0xDE, popping(op, reversed)});
        pop();
    }

    void function(const ExprNode& node) {
        const ExprNode& argument = *node.left;
        value(argument);
        stopUnlessFinite();
        if (node.kind == NodeKind::Abs) {
            as_.emit({0xD9, 0xE1});  // fabs
            return;
        }
        if (node.kind == NodeKind::Sqrt) {
            as_.emit({0xD9, 0xFA});  // fsqrt
            return;
        }
        std::optional<Assembler::Label> zero;
        if (node.kind == NodeKind::Sin || node.kind == NodeKind::Cos) {
            // 0 where |x| >= 2^63: fld st(0); fabs; fld dword [limit]; fcomip st,st(1); fstp st(0)
            as_.emit({0xD9, 0xC0, 0xD9, 0xE1, 0xD9, 0x05});
            as_.ripTo(trigLimit_);
            as_.emit({0xDF, 0xF1, 0xDD, 0xD8});
            zero = as_.label();
            as_.jump(*zero, kBelowOrEqual);
        }
        pass(argument, 0);
        call(addressOf(libraryFunction(node.kind)));
        if (zero) {
            const Assembler::Label done = as_.label();
            as_.jump(done);
            as_.bind(*zero);
            as_.emit({0xDD, 0xD8, 0xD9, 0xEE});  // fstp st(0); fldz
            as_.bind(done);
        }
    }

    void power(const ExprNode& node) {
        const ExprNode& base = *node.left;
        const ExprNode& exponent = *node.right;
        value(base);
        stopUnlessFinite();
        if (const auto n = wholeExponent(exponent)) {
            wholePower(*n, signBitOf(literals_[literalOf_.at(&exponent)]));
            return;
        }
        pass(base, 0);
        if (exponent.kind == NodeKind::Variable) {
            load(exponent);
            stopUnlessFinite();
            as_.emit({0xDD, 0xD8});  // fstp st(0)
            pop();
        }
        copy(exponent, 16);
        call(addressOf(static_cast<Binary>(&powerAt)));
    }

    // The power rule for a whole exponent of magnitude n, by the same multiplications as
    // repeated squaring, on the finite base on top.
    void wholePower(std::uint32_t n, bool negative) {
        if (n == 0) {
            as_.emit({0xDD, 0xD8, 0xD9, 0xE8});  // fstp st(0); fld1
            return;
        }
        const Assembler::Label done = as_.label();
        if (!negative) {
            // A zero base gives +0, even -0 to an odd power.
            const Assembler::Label nonzero = as_.label();
            as_.emit({0xD9, 0xEE, 0xDF, 0xE9});  // fldz; fucomip st,st(1)
            as_.jump(nonzero, kNotEqual);
            as_.emit({0xDD, 0xD8, 0xD9, 0xEE});  // fstp st(0); fldz
            as_.jump(done);
            as_.bind(nonzero);
        }
        // The square on top, the product below it once there is one.
        bool product = false;
        for (;;) {
            if ((n & 1U) != 0) {
                if (!product) {
                    // fld st(0); fld1; fmulp st(1),st; fxch st(1): the product 1 * square
                    as_.emit({0xD9, 0xC0, 0xD9, 0xE8, 0xDE, 0xC9, 0xD9, 0xC9});
                    push(2);
                    pop();
                    product = true;
                } else {
                    as_.emit({0xDC, 0xC9});  // fmul st(1),st
                }
            }
            n >>= 1;
            if (n == 0) break;
            as_.emit({0xD8, 0xC8});  // fmul st,st(0)
        }
        as_.emit({0xDD, 0xD8});  // fstp st(0): the square
        pop();
        if (negative) {
            // 1 / product, unless the product left the finite range: 1/inf would hide it.
            stopUnlessFinite();
            as_.emit({0xD9, 0xE8, 0xDE, 0xF1});  // fld1; fdivrp st(1),st
        }
        as_.bind(done);
    }

    // The argument on top to [rsp+offset], from where it lies if it is a leaf.
    void pass(const ExprNode& argument, std::int32_t offset) {
        if (depth_ != 1) failed_ = true;
        if (isLeaf(argument)) {
            as_.emit({0xDD, 0xD8});  // fstp st(0)
            pop();
            copy(argument, offset);
        } else {
            store(offset);
        }
    }

    // mov rax,function; call rax: the value comes back on the empty x87 stack.
    void call(std::uint64_t function) {
        if (depth_ != 0 || !framed_) failed_ = true;
        as_.emit({0x48, 0xB8});
        as_.imm64(function);
        as_.emit({0xFF, 0xD0});
        push();
    }

    std::span<const long double> literals_;
    Assembler as_;
    std::unordered_map<const ExprNode*, Shape> shapes_;
    std::unordered_map<const ExprNode*, std::size_t> literalOf_;
    std::unordered_map<const ExprNode*, std::int32_t> variableOf_;
    std::size_t nextLiteral_ = 0;
    std::vector<std::size_t> literalAt_;
    std::vector<std::pair<std::size_t, std::size_t>> narrowAt_;
    std::size_t infinity_ = 0;
    std::size_t trigLimit_ = 0;
    std::size_t nan_ = 0;
    bool framed_ = true;
    std::size_t frameAt_ = 0;
    std::array<std::optional<Assembler::Label>, kRegisters + 1> stopAt_{};
    int depth_ = 0;  // x87 registers in use
    int slots_ = 0;
    int maxSlots_ = 0;
    bool failed_ = false;
};

}  // namespace

std::optional<FormulaMachineCode> FormulaMachineCode::of(const ExprNode& tree,
                                                         std::span<const long double> literals) {
#if !defined(__x86_64__)
    // The code is x87 for the x86-64 calling convention; elsewhere the steps run.
    return std::nullopt;
#endif
    auto code = Compiler(literals).compile(tree);
    if (!code) return std::nullopt;
    auto memory = ExecutableMemory::holding(*code);
    if (!memory) return std::nullopt;
    return FormulaMachineCode(std::move(*memory));
}

}  // namespace zeadc

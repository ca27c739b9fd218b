#include "formula/FormulaEvaluator.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc {

ExprNode::~ExprNode() {
    // Detach the operands onto a work list; each detached node is freed with no operands
    // left, so its own destructor does not descend.
    std::vector<std::unique_ptr<ExprNode>> pending;
    if (left) pending.push_back(std::move(left));
    if (right) pending.push_back(std::move(right));
    while (!pending.empty()) {
        std::unique_ptr<ExprNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->left) pending.push_back(std::move(node->left));
        if (node->right) pending.push_back(std::move(node->right));
    }
}

namespace {

using NodePtr = std::unique_ptr<ExprNode>;

struct FunctionName {
    std::string_view name;
    NodeKind kind;
};

constexpr std::array<FunctionName, 25> kFunctionNames{{
    {"cos", NodeKind::Cos},     {"sin", NodeKind::Sin},       {"tg", NodeKind::Tg},
    {"ctg", NodeKind::Ctg},     {"abs", NodeKind::Abs},       {"sgn", NodeKind::Sgn},
    {"sign", NodeKind::Sgn},    {"sqrt", NodeKind::Sqrt},     {"ln", NodeKind::Ln},
    {"exp", NodeKind::Exp},     {"arcsin", NodeKind::ArcSin}, {"arccos", NodeKind::ArcCos},
    {"arctg", NodeKind::ArcTg}, {"arctan", NodeKind::ArcTg},  {"arcctg", NodeKind::ArcCtg},
    {"sh", NodeKind::Sh},       {"sinh", NodeKind::Sh},       {"ch", NodeKind::Ch},
    {"cosh", NodeKind::Ch},     {"th", NodeKind::Th},         {"tanh", NodeKind::Th},
    {"cth", NodeKind::Cth},     {"coth", NodeKind::Cth},      {"heaviside", NodeKind::Heaviside},
    {"h", NodeKind::Heaviside},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c);
}
char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 'a' - 'A') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
    return true;
}

// Abandons the parse: the formula is rejected, partial subtrees are freed on the way out.
struct SyntaxError {};

struct Token {
    NodeKind kind = NodeKind::End;
    std::string text;
};

// Recursive descent over three levels (expression, term, factor). Each level that reads
// parentheses or calls itself works on a token the level below has already read.
class Parser {
  public:
    Parser(std::string_view text, const std::vector<std::string>& variables, char separator)
        : text_(text), variables_(variables), separator_(separator) {}

    // The tree of the whole text, or none when the text is not a formula.
    NodePtr parseFormula() {
        try {
            NodePtr tree = expression();
            if (parenDepth_ != 0) return nullptr;
            return tree;
        } catch (const SyntaxError&) {
            return nullptr;
        }
    }

  private:
    [[noreturn]] static void fail() { throw SyntaxError{}; }

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    void next() {
        while (!atEnd() && text_[pos_] == ' ') ++pos_;
        if (atEnd()) {
            // The end token leaves the position and the remembered kinds as they are.
            token_ = Token{};
            return;
        }
        token_ = scanToken();
        prevKind_ = lastKind_;
        lastKind_ = token_.kind;
    }

    Token scanToken() {
        const char c = text_[pos_];
        switch (c) {
            case '(':
                ++pos_;
                return {NodeKind::LeftParen, {}};
            case ')':
                ++pos_;
                return {NodeKind::RightParen, {}};
            case '+':
                ++pos_;
                return {NodeKind::Plus, {}};
            case '*':
                ++pos_;
                return {NodeKind::Times, {}};
            case '/':
                ++pos_;
                return {NodeKind::Divide, {}};
            case '^':
                ++pos_;
                return {NodeKind::Power, {}};
            case '-':
                // A "-" joins the number after it only at the start or just after "(".
                if (isDigit(peek(1)) &&
                    (lastKind_ == NodeKind::End || lastKind_ == NodeKind::LeftParen)) {
                    ++pos_;
                    return {NodeKind::Number, "-" + scanDigits()};
                }
                ++pos_;
                return {NodeKind::Minus, {}};
            default:
                break;
        }
        if (isDigit(c)) return {NodeKind::Number, scanDigits()};
        if (isLetter(c)) return scanName();
        // Tabs, other separators, non-ASCII bytes: not part of the language.
        fail();
    }

    std::string scanRun(bool (*accept)(char)) {
        const std::size_t start = pos_;
        while (!atEnd() && accept(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Digits, an optional fraction after the decimal separator, an optional exponent.
    std::string scanDigits() {
        std::string number = scanRun(isDigit);
        if (peek() == separator_) {
            ++pos_;
            if (!isDigit(peek())) fail();
            number += separator_;
            number += scanRun(isDigit);
        }
        if (peek() == 'e' || peek() == 'E') {
            number += peek();
            ++pos_;
            if (peek() == '+' || peek() == '-') {
                number += peek();
                ++pos_;
            }
            if (!isDigit(peek())) fail();
            number += scanRun(isDigit);
        }
        return number;
    }

    Token scanName() {
        std::string name = scanRun(isNameChar);
        for (const FunctionName& function : kFunctionNames)
            if (function.name == name) return {function.kind, name};
        long index = -1;
        for (std::size_t i = 0; i < variables_.size(); ++i)
            if (equalsIgnoringCase(variables_[i], name)) {
                index = static_cast<long>(i);
                break;
            }
        return {NodeKind::Variable, std::to_string(index)};
    }

    static NodePtr makeNode(NodeKind kind, std::string text, NodePtr left, NodePtr right = {}) {
        auto node = std::make_unique<ExprNode>(kind, std::move(text));
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Counts the nesting of parenthesised parts and function calls; too deep is an error.
    class NestingGuard {
      public:
        explicit NestingGuard(int& nesting) : nesting_(nesting) {
            if (++nesting_ > TFormulaEvaluator::kMaxNesting) fail();
        }
        ~NestingGuard() { --nesting_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

      private:
        int& nesting_;
    };

    // term { ("+" | "-") term }, ending at the end of the text or at a ")".
    NodePtr expression() {
        NodePtr tree = term();
        while (token_.kind != NodeKind::End && token_.kind != NodeKind::RightParen) {
            const NodeKind op = token_.kind;
            if (op != NodeKind::Plus && op != NodeKind::Minus) fail();
            NodePtr right = term();
            tree = makeNode(op, {}, std::move(tree), std::move(right));
        }
        if (token_.kind == NodeKind::RightParen) --parenDepth_;
        return tree;
    }

    // A unary sign only at the start or just after "("; it negates the whole product.
    NodePtr term() {
        next();
        bool negate = false;
        if (prevKind_ == NodeKind::End || prevKind_ == NodeKind::LeftParen) {
            if (token_.kind == NodeKind::Minus) {
                negate = true;
                next();
            }
            if (token_.kind == NodeKind::Plus) next();
        }
        NodePtr tree = factor();
        while (token_.kind == NodeKind::Times || token_.kind == NodeKind::Divide) {
            const NodeKind op = token_.kind;
            next();
            NodePtr right = factor();
            tree = makeNode(op, {}, std::move(tree), std::move(right));
        }
        if (negate) tree = makeNode(NodeKind::Negate, {}, std::move(tree));
        return tree;
    }

    NodePtr primary() {
        const NodeKind kind = token_.kind;
        if (kind == NodeKind::LeftParen) {
            NestingGuard guard(nesting_);
            ++parenDepth_;
            return expression();
        }
        if (kind == NodeKind::Number || kind == NodeKind::Variable)
            return makeNode(kind, std::move(token_.text), {});
        if (isFunctionKind(kind)) {
            std::string name = std::move(token_.text);
            next();
            if (token_.kind != NodeKind::LeftParen) fail();
            NestingGuard guard(nesting_);
            ++parenDepth_;
            return makeNode(kind, std::move(name), expression());
        }
        fail();
    }

    // primary { "^" exponent }, the exponent one number or variable, optionally in one
    // pair of parentheses that do not count towards the depth.
    NodePtr factor() {
        NodePtr tree = primary();
        next();
        while (token_.kind == NodeKind::Power) {
            next();
            const bool parenthesised = token_.kind == NodeKind::LeftParen;
            if (parenthesised) next();
            if (token_.kind != NodeKind::Number && token_.kind != NodeKind::Variable) fail();
            NodePtr exponent = makeNode(token_.kind, std::move(token_.text), {});
            tree = makeNode(NodeKind::Power, {}, std::move(tree), std::move(exponent));
            if (parenthesised) {
                next();
                if (token_.kind != NodeKind::RightParen) fail();
            }
            next();
        }
        return tree;
    }

    std::string_view text_;
    const std::vector<std::string>& variables_;
    char separator_;
    std::size_t pos_ = 0;
    NodeKind prevKind_ = NodeKind::End;
    NodeKind lastKind_ = NodeKind::End;
    int parenDepth_ = 0;
    int nesting_ = 0;
    Token token_;
};

// ---- evaluation ----

constexpr long double kHalfPi = std::numbers::pi_v<long double> / 2;
// Beyond this magnitude the trigonometric argument has no fractional digits left.
constexpr long double kTrigLimit = 9223372036854775808.0L;  // 2^63

// Whole exponents and finite values are told from the bits of the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended format");

long double invalidOperation() {
    std::feraiseexcept(FE_INVALID);
    return std::numeric_limits<long double>::quiet_NaN();
}

long double tangent(long double x) {
    // Where sine and cosine count as 0, their ratio is 0/0.
    if (std::fabs(x) >= kTrigLimit) return invalidOperation();
    return std::tan(x);
}

long double sine(long double x) {
    return std::fabs(x) >= kTrigLimit ? 0.0L : std::sin(x);
}
long double cosine(long double x) {
    return std::fabs(x) >= kTrigLimit ? 0.0L : std::cos(x);
}

// The hyperbolic functions are taken literally from the two exponentials.
long double hyperbolicSine(long double x) {
    return (std::exp(x) - std::exp(-x)) / 2;
}
long double hyperbolicCosine(long double x) {
    return (std::exp(x) + std::exp(-x)) / 2;
}
long double hyperbolicTangent(long double x) {
    const long double ep = std::exp(x), em = std::exp(-x);
    return (ep - em) / (ep + em);
}
long double hyperbolicCotangent(long double x) {
    const long double ep = std::exp(x), em = std::exp(-x);
    return (ep + em) / (ep - em);
}

// The magnitude of y as a count of multiplications when y is a whole number of at most
// 2147483647, else none. Read from the bits, so neither the rounding mode nor the
// precision setting of the x87 unit plays a part, as with a truncation.
std::optional<std::uint32_t> wholeMagnitude(long double y) {
    if (!(std::fabs(y) <= 2147483647.0L)) return std::nullopt;
    std::uint64_t significand = 0;  // y = significand * 2^(exponent - 63)
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &y, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&y) + sizeof significand,
                sizeof signAndExponent);
    if (significand == 0) return 0U;
    const int exponent = (signAndExponent & 0x7FFF) - 16383;
    if (exponent < 0) return std::nullopt;   // between 0 and 1
    const int fractionBits = 63 - exponent;  // at least 33 below 2^31
    if ((significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(significand >> fractionBits);
}

// x to the whole power y, n = |y|, by repeated squaring. With kStopAtNonFinite a power
// that left the finite range is returned as it is, since 1/inf would hide the overflow.
template <bool kStopAtNonFinite>
long double wholePower(long double x, long double y, std::uint32_t n) {
    if (y == 0) return 1.0L;
    if (x == 0 && y > 0) return 0.0L;
    long double result = 1.0L;
    long double square = x;
    for (;;) {
        if (n & 1U) result *= square;
        n >>= 1;
        if (n == 0) break;
        square *= square;
    }
    if constexpr (kStopAtNonFinite)
        if (!std::isfinite(result)) return result;
    return y < 0 ? 1.0L / result : result;
}

// With kStopAtNonFinite an exponent y*ln(x) outside the finite range is returned as it is,
// since e^-inf would hide the overflow.
template <bool kStopAtNonFinite>
long double power(long double x, long double y) {
    if (y == 0) return 1.0L;
    if (x == 0 && y > 0) return 0.0L;
    if (const auto n = wholeMagnitude(y)) return wholePower<kStopAtNonFinite>(x, y, *n);
    const long double exponent = y * std::log(x);
    if constexpr (kStopAtNonFinite)
        if (!std::isfinite(exponent)) return exponent;
    return std::exp(exponent);
}

// A zero, denormal or normal number, told from its bits without touching the x87 unit: an
// exponent of all ones is an infinity or a NaN, and a nonzero exponent without the explicit
// integer bit is an encoding the x87 refuses as an invalid operand.
bool isFiniteNumber(const long double& value) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + sizeof significand,
                sizeof signAndExponent);
    const unsigned exponent = signAndExponent & 0x7FFFU;
    if (exponent == 0x7FFFU) return false;
    return exponent == 0 || (significand >> 63) != 0;
}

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

// ---- the component ----

TFormulaEvaluator::TFormulaEvaluator(MessageSink showMessage)
    : showMessage_(std::move(showMessage)) {
    setFormula("0");
}

TFormulaEvaluator::~TFormulaEvaluator() = default;

void TFormulaEvaluator::setFormula(std::string text) {
    tree_.reset();
    program_.clear();
    literals_.clear();
    for (char& c : text) c = toLowerAscii(c);
    formula_ = std::move(text);
    parse();
    // Everything is settled before the message, which may let other events run.
    if (!tree_ && showMessage_) showMessage_(kFormulaErrorMessage);
}

void TFormulaEvaluator::setVariables(std::vector<std::string> names) {
    variables_ = std::move(names);
    setFormula(formula_);
}

void TFormulaEvaluator::parse() {
    Parser parser(formula_, variables_, decimalSeparator());
    tree_ = parser.parseFormula();
    if (tree_) compile();
}

// Flattens the tree in postfix order (left operand before right) without recursion.
void TFormulaEvaluator::compile() {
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
    std::vector<Visit> work{{tree_.get(), false}};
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

void TFormulaEvaluator::convertLiterals(char separator) const {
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

long double TFormulaEvaluator::Evaluate(std::span<const long double> values) const {
    if (!tree_) throw AppError("Формула не задана");
    if (unknownVariable_ || variableCount_ > static_cast<std::int64_t>(values.size()))
        throw AppError("Нет значения переменной формулы");
    if (const char separator = decimalSeparator(); separator != literalSeparator_)
        convertLiterals(separator);
    if (!literalsConvert_)
        for (const Literal& literal : literals_)
            if (!literal.converts) strToFloat(literal.text);  // throws its ConversionError

    // Reading the flags costs more than a short formula. From finite operands every step
    // used here raises division by zero, invalid or overflow exactly when its value is not
    // finite (FormulaLibraryFlagsTest checks the library's part), and the run stops where a
    // later step could hide such a value; so a run of finite values that ends finite has
    // raised none of the three. Anything else (an error, or values given that are infinite
    // or NaN) is decided by the flags, which also name the error.
    if (readsOnlyFiniteValues(values)) {
        const long double result = run<true>(values);
        if (std::isfinite(result)) return result;
    }
    return evaluateWithFlags(values);
}

bool TFormulaEvaluator::readsOnlyFiniteValues(std::span<const long double> values) const {
    // Literals are finite: a literal beyond the extended range does not convert.
    for (std::int64_t i = 0; i < variableCount_; ++i)
        if (!isFiniteNumber(values[static_cast<std::size_t>(i)])) return false;
    return true;
}

long double TFormulaEvaluator::evaluateWithFlags(std::span<const long double> values) const {
    // The flags are read once, after the run. Flags left raised by earlier work elsewhere
    // are told apart by clearing them and running the same program again.
    volatile long double result = run<false>(values);  // volatile: no arithmetic moves past
    int raised = std::fetestexcept(kMathFlags);
    if (raised != 0) {
        std::feclearexcept(kMathFlags);
        result = run<false>(values);
        raised = std::fetestexcept(kMathFlags);
        std::feclearexcept(kMathFlags);
    }
    throwOnMathFlags(raised);
    return result;
}

template <bool kStopAtNonFinite>
long double TFormulaEvaluator::run(std::span<const long double> values) const {
    constexpr std::size_t kSmallStack = 32;
    std::array<long double, kSmallStack + 1> small;
    std::vector<long double> large;
    long double* stack = small.data();
    if (stackDepth_ > kSmallStack) {
        large.resize(stackDepth_ + 1);
        stack = large.data();
    }
    // acc holds the newest value, stack the older ones; the depth and the variable indices
    // were checked when the program was made and at the start of Evaluate.
    const Literal* literals = literals_.data();
    const long double* vars = values.data();
    long double acc = 0;
    long double* end = stack;
    // Stopping: a value that is not finite passes through + - * and a division by a finite
    // value to the result, but a divisor, a function's argument or a power's operands can
    // make it vanish (x/inf is 0, sin(inf) is 0, inf^0 is 1); the run stops there instead.
    // Right operands read from a literal or a variable are finite here.
    const auto stopsAt = [](long double value) {
        return kStopAtNonFinite && !std::isfinite(value);
    };
    constexpr long double kStopped = std::numeric_limits<long double>::quiet_NaN();
    for (const Instruction& in : program_) {
        const auto at = in.operand;
        if (in.op >= kFunction && stopsAt(acc)) return kStopped;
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
                if (stopsAt(acc)) return kStopped;
                acc = *--end / acc;
                break;
            case kPower: {
                const long double base = *--end;
                if (stopsAt(base)) return kStopped;
                if (stopsAt(acc)) return kStopped;
                acc = power<kStopAtNonFinite>(base, acc);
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
                if (stopsAt(acc)) return kStopped;
                const Literal& exponent = literals[at];
                acc = exponent.whole
                          ? wholePower<kStopAtNonFinite>(acc, exponent.value, exponent.magnitude)
                          : power<kStopAtNonFinite>(acc, exponent.value);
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
                if (stopsAt(acc)) return kStopped;
                acc = power<kStopAtNonFinite>(acc, vars[at]);
                break;
            case kNegate:
                acc = -acc;
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Cos):
                acc = cosine(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Sin):
                acc = sine(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Tg):
                acc = tangent(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Ctg):
                acc = 1.0L / tangent(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Abs):
                acc = std::fabs(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Sgn):
                acc = acc > 0 ? 1.0L : (acc < 0 ? -1.0L : 0.0L);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Sqrt):
                acc = std::sqrt(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Ln):
                acc = std::log(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Exp):
                acc = std::exp(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::ArcSin):
                acc = std::atan2(acc, std::sqrt(1.0L - acc * acc));
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::ArcCos):
                acc = std::atan2(std::sqrt(1.0L - acc * acc), acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::ArcTg):
                acc = std::atan2(acc, 1.0L);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::ArcCtg):
                acc = kHalfPi - std::atan(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Sh):
                acc = hyperbolicSine(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Ch):
                acc = hyperbolicCosine(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Th):
                acc = hyperbolicTangent(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Cth):
                acc = hyperbolicCotangent(acc);
                break;
            case kFunction + static_cast<std::uint32_t>(NodeKind::Heaviside):
                acc = acc >= 0 ? 1.0L : 0.0L;
                break;
            default:
                // The remaining codes of the function range have no function: 0.
                acc = 0.0L;
                break;
        }
    }
    return acc;
}

}  // namespace zeadc

#include "formula/FormulaParser.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/Text.h"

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

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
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
            if (++nesting_ > kMaxFormulaNesting) fail();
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

}  // namespace

NodePtr parseFormula(std::string_view text, const std::vector<std::string>& variables,
                     char separator) {
    return Parser(text, variables, separator).parseFormula();
}

}  // namespace zeadc

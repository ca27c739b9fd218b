#include "formula/FormulaEvaluator.h"

#include <utility>

#include "platform/Conversions.h"
#include "platform/Errors.h"

namespace zeadc {

namespace {
char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 'a' - 'A') : c;
}
}  // namespace

TFormulaEvaluator::TFormulaEvaluator(MessageSink showMessage)
    : showMessage_(std::move(showMessage)) {
    setFormula("0");
}

TFormulaEvaluator::~TFormulaEvaluator() = default;

void TFormulaEvaluator::setFormula(std::string text) {
    program_.reset();
    tree_.reset();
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
    tree_ = parseFormula(formula_, variables_, decimalSeparator());
    if (tree_) program_.emplace(*tree_);
}

void TFormulaEvaluator::throwWithoutFormula() {
    throw AppError("Формула не задана");
}

}  // namespace zeadc

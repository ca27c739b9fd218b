/*
 * Turns the assigned text into a program, reusing one of a few recent parses where it can. Both
 * setters end in setFormula, which points program_ at the program owned by the front entry of
 * parses_. Entries hold for one variable list only, so a changed list drops them all.
 */
#include "formula/FormulaEvaluator.h"

#include <algorithm>
#include <utility>

#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace zeadc {

TFormulaEvaluator::TFormulaEvaluator(MessageSink showMessage)
    : showMessage_(std::move(showMessage)) {
    setFormula("0");
}

TFormulaEvaluator::~TFormulaEvaluator() = default;

void TFormulaEvaluator::setFormula(std::string text) {
    program_ = nullptr;
    for (char& c : text) c = asciiLower(c);
    formula_ = std::move(text);
    program_ = parse().program.get();
    // Everything is settled before the message, which may let other events run.
    if (!program_ && showMessage_) showMessage_(kFormulaErrorMessage);
}

void TFormulaEvaluator::setVariables(std::vector<std::string> names) {
    if (names != variables_) {
        // Cleared first, since the entry that owns the program is destroyed next.
        program_ = nullptr;
        parses_.clear();
        variables_ = std::move(names);
    }
    setFormula(formula_);
}

const TFormulaEvaluator::Parse& TFormulaEvaluator::parse() {
    const char separator = decimalSeparator();
    const auto kept = std::find_if(parses_.begin(), parses_.end(), [&](const Parse& p) {
        return p.separator == separator && p.formula == formula_;
    });
    if (kept != parses_.end()) {
        // With A, B, C kept and C wanted, the order becomes C, A, B, so the back is the least
        // recently used.
        std::rotate(parses_.begin(), kept, kept + 1);
        return parses_.front();
    }
    // A text that fails to parse is kept too, with a null program.
    Parse fresh{formula_, separator, nullptr};
    if (NodePtr tree = parseFormula(formula_, variables_, separator))
        fresh.program = std::make_unique<const FormulaProgram>(std::move(tree));
    if (parses_.size() == kKeptParses) parses_.pop_back();
    parses_.insert(parses_.begin(), std::move(fresh));
    return parses_.front();
}

void TFormulaEvaluator::throwWithoutFormula() {
    throw AppError("Формула не задана");
}

}  // namespace zeadc

/*
 * Evaluates five formulas over five channel values and keeps them in a text file between runs. On
 * a tick the channel texts are copied into the value fields, Calc turns each formula into a result
 * text, and the texts go to the shared state, after which listeners are notified. Clicking in a
 * formula field marks the set unchecked and stops the main window's two timers; Button1
 * recalculates and marks it checked, and only then does Button2 save, restart the timers and hide
 * the form. wire must run before any handler that reaches the main window, and create fills the
 * fields from the file.
 */
#include "formula/UnitFX.h"

#include <exception>

#include "core/TickSteps.h"
#include "platform/Conversions.h"
#include "platform/Dispatcher.h"
#include "platform/Files.h"
#include "platform/Services.h"
#include "window/MainWindow.h"

namespace zeadc {

namespace {

// Widths are chosen so that rows of different keys end level: five digit keys and the clear key
// take 5*22 + 70 + 5*2 = 190, and four wide keys take 4*46 + 3*2 = 190.
constexpr int kDigitWidth = 22;
constexpr int kNarrowKeyWidth = 23;
constexpr int kWideKeyWidth = 46;
constexpr int kClearWidth = 70;
constexpr int kKeyHeight = 22;
constexpr int kKeyGap = 2;
constexpr int kStatusBarHeight = 19;

// Names run on from firstLabel while captions count from 1: captions(7, "F") gives Label7 to
// Label11 reading "F1=" to "F5=". The five entries are written out, so the list must change
// together with kChannels.
std::array<Label, kChannels> captions(int firstLabel, const char* letter) {
    auto label = [&](int i) {
        return Label{"Label" + std::to_string(firstLabel + i),
                     letter + std::to_string(i + 1) + "="};
    };
    return {label(0), label(1), label(2), label(3), label(4)};
}

}  // namespace

// The table is static because the click handlers made in layOutKeypad keep references to its keys;
// a temporary table would leave them dangling. A key with a null append text clears the field
// instead of adding to it.
const std::vector<std::vector<TFormFX::Key>>& TFormFX::keypadRows() {
    constexpr int d = kDigitWidth, n = kNarrowKeyWidth, w = kWideKeyWidth;
    static const std::vector<std::vector<Key>> rows = {
        {{"SB_V1", "V1", "Выход 1", "V1", d},
         {"SB_V2", "V2", "Выход 2", "V2", d},
         {"SB_V3", "V3", "Выход 3", "V3", d},
         {"SB_V4", "V4", "Выход 4", "V4", d},
         {"SB_V5", "V5", "Выход 5", "V5", d},
         {"SB_Clear", "C", "Стереть строку", nullptr, kClearWidth}},
        {{"SB_7", "7", "", "7", d},
         {"SB_8", "8", "", "8", d},
         {"SB_9", "9", "", "9", d},
         {"SB_Razdel", "/", "Разделить", "/", n},
         {"SB_Stepen", "^", "Степень", "^", w},
         {"SB_Abs", "Abs", "Модуль", "Abs", w}},
        {{"SB_4", "4", "", "4", d},
         {"SB_5", "5", "", "5", d},
         {"SB_6", "6", "", "6", d},
         {"SB_Ymnozen", "*", "Умножить", "*", n},
         {"SB_Sign", "Sign", "", "Sign", w},
         {"SB_Ln", "Ln", "Натуральный логарифм", "Ln", w}},
        {{"SB_1", "1", "", "1", d},
         {"SB_2", "2", "", "2", d},
         {"SB_3", "3", "", "3", d},
         {"SB_Minys", "-", "Минус", "-", n},
         {"SB_Sqrt", "Sqrt", "Квадратный корень", "Sqrt", w},
         {"SB_Exp", "Exp", "Экспонента", "Exp", w}},
        {{"SB_0", "0", "", "0", d},
         {"SB_Zapyataya", ",", "Децимальная точка", ",", d},
         {"SB_Plus", "+", "Плюс", "+", w},
         {"SB_SkobLev", "(", "Левая скобка", "(", n},
         {"SB_SkobPrav", ")", "Правая скобка", ")", n},
         {"SB_H", "H", "Heaviside", "H", w}},
        {{"SB_Sin", "Sin", "Синус", "Sin", w},
         {"SB_Cos", "Cos", "Косинус", "Cos", w},
         {"SB_Tg", "Tg", "Тангенс", "Tg", w},
         {"SB_Ctg", "Ctg", "Катангенс", "Ctg", w}},
        {{"SB_ArcSin", "ArcSin", "АркСинус", "ArcSin", w},
         {"SB_ArcCos", "ArcCos", "АркКосинус", "ArcCos", w},
         {"SB_ArcTan", "ArcTan", "АркТангенс", "ArcTan", w},
         {"SB_ArcCtg", "ArcCtg", "АркКатангенс", "ArcCtg", w}},
        {{"SB_SinH", "SinH", "Синус гиперболический", "SinH", w},
         {"SB_CosH", "CosH", "Косинус гиперболический", "CosH", w},
         {"SB_TanH", "TanH", "Тангенс гиперболический", "TanH", w},
         // The evaluator knows the hyperbolic cotangent as "coth".
         {"SB_CtgH", "CtgH", "Катангенс гиперболический", "coth", w}},
    };
    return rows;
}

TFormFX::TFormFX(WindowContext& ctx, std::string filePath)
    : FormWindow(ctx.windows, "FormFX", "Формулы управления выходами"),
      VLabel(captions(2, "V")),
      FLabel(captions(7, "F")),
      VEdit(numberedControls<Edit, kChannels>(1, 1, "Edit", "0")),
      FormulaEdit(numberedControls<Edit, kChannels>(6, 1, "Edit")),
      ResultEdit(numberedControls<Edit, kChannels>(11, 1, "Edit", "0")),
      SlideTimer(ctx.services.timers, "SlideTimer", kSlideStepMs, false),
      Evaluator1([this](const std::string&) { parseFailed_ = true; }),
      ctx_(ctx),
      st_(ctx.state),
      filePath_(std::move(filePath)) {
    setBorderStyle(BorderStyle::Single);
    setTitleButtons(false);
    // The window manager's close box takes the same path as Button2, so it too is refused while
    // the formulas are unchecked.
    onManagerCloseBox = [this] { Button2Click(); };
    setSizeLimits(kNarrowWidth, kHeight, kNarrowWidth, kHeight);
    setBounds(0, 0, kNarrowWidth, kHeight);
    layOut();
    // A variable's index is its position in this list, so the order must match the array v that
    // Calc fills.
    Peremen.lines() = {"v1", "v2", "v3", "v4", "v5"};
    // The names never change: set once, so each tick parses each formula once.
    Evaluator1.setVariables(Peremen.lines());
    // k counts from 1 for the handlers and is captured by value, since the loop variable is gone
    // when they run.
    for (int k = 1; k <= kChannels; ++k) {
        Edit& formula = FormulaEdit[static_cast<std::size_t>(k - 1)];
        formula.onKeyUp = [this, k] { FormulaKeyUp(k); };
        formula.onMouseUp = [this, k] { FormulaMouseUp(k); };
        // A result typed over by hand is what the outputs and the detail log read.
        ResultEdit[static_cast<std::size_t>(k - 1)].onChange = [this] { copyResultsToState(); };
    }
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    SlideTimer.onTimer = [this] { slideStep(); };
    onShow = [this] { FormShow(); };
    onClose = [this] { FormClose(); };
}

void TFormFX::layOut() {
    add(StatusBar1, nullptr, 0, 0, kWideWidth, kStatusBarHeight).setAlign(Align::Bottom);
    StatusBar1.setPanelWidths({88, 258, 50});
    add(Label1, nullptr, 90, 6, 180, 13);
    for (std::size_t k = 0; k < kChannels; ++k) {
        // Rows are 26 apart, so the fifth starts at 26 + 26*4 = 130 and ends at 151, clear of the
        // buttons at 162.
        const int top = 26 + 26 * static_cast<int>(k);
        add(VLabel[k], nullptr, 6, top + 4, 22, 13);
        add(VEdit[k], nullptr, 28, top, 52, 21);
        add(FLabel[k], nullptr, 88, top + 4, 22, 13);
        add(FormulaEdit[k], nullptr, 110, top, 160, 21);
        add(ResultEdit[k], nullptr, 276, top, 72, 21);
        for (Edit* e : {&VEdit[k], &ResultEdit[k]}) {
            Font bold = e->font();
            bold.bold = true;
            e->setFont(bold);
            e->setFontColor(clGray);
        }
    }
    add(Peremen, nullptr, 0, 0, 0, 0).setVisible(false);
    add(Button3, nullptr, 8, 162, 75, 25);
    add(Button1, nullptr, 140, 162, 75, 25);
    add(Button2, nullptr, 272, 162, 75, 25);
    add(Panel1, nullptr, 0, 0, kKeypadWidth, 0).setAlign(Align::Right);
    Panel1.setVisible(false);
    layOutKeypad();
}

void TFormFX::layOutKeypad() {
    int top = 6;
    for (const auto& row : keypadRows()) {
        int left = 4;
        for (const Key& key : row) {
            // Each button is held by pointer, so its address, already handed to add, stays the
            // same when Keys grows.
            auto button = std::make_unique<Button>(key.name, key.caption, ControlKind::SpeedButton);
            add(*button, &Panel1, left, top, key.width, kKeyHeight);
            button->setHint(key.hint);
            button->onClick = [this, &key] { KeyClick(key); };
            left += key.width + kKeyGap;
            Keys.push_back(std::move(button));
        }
        top += kKeyHeight + kKeyGap;
    }
}

void TFormFX::declare(Declarations& d) {
    d.tickStep("tick.formulas", [this] { formulasStep(); });
}

void TFormFX::wire() {
    main_ = ctx_.windows.get<MainWindow>();
}

void TFormFX::create(const SettingsRecord*) {
    FormCreate();
}

void TFormFX::colourUses(ColourUses&) {
    // Drawn in the system's colours only.
}

// A missing file is first written with five bare heads and then read back like any other, so both
// cases share the code below.
void TFormFX::FormCreate() {
    setSizeLimits(kNarrowWidth, kHeight, kNarrowWidth, kHeight);
    setSize(kNarrowWidth, kHeight);
    const DesktopSize screen = ctx_.services.desktop.size();
    // Its frame centred on the desktop.
    placeBy([this, screen] {
        setPosition((screen.width - outerWidth()) / 2, (screen.height - outerHeight()) / 2);
    });
    // Formulas fresh from the file count as checked, so Button2 works until one of them is
    // clicked.
    st_.FormulasChecked = 1;
    copyResultsToState();
    formulaLines_.clear();
    if (!fileExists(filePath_)) {
        for (int k = 1; k <= kFormulas; ++k) formulaLines_.push_back(formulaPrefix(k));
        saveFormulaLines(filePath_, formulaLines_);
    }
    formulaLines_ = loadFormulaLines(filePath_);
    // The fields below read the first five lines without a bounds check, so a shorter file is
    // replaced as a whole before they are filled.
    if (formulaLines_.size() < static_cast<std::size_t>(kFormulas)) {
        // Without the colon: eleven characters, read as empty formulas.
        formulaLines_.clear();
        for (int k = 1; k <= kFormulas; ++k)
            formulaLines_.push_back(std::to_string(k) + "я формула ");
        saveFormulaLines(filePath_, formulaLines_);
    }
    // The formula is added to what the field already holds, so this relies on empty fields. A line
    // "1я формула: V1*2" loses its 12-character head and yields "V1*2".
    for (std::size_t k = 0; k < kChannels; ++k)
        FormulaEdit[k].setText(FormulaEdit[k].text() + formulaOfLine(formulaLines_[k]));
}

void TFormFX::FormShow() {
    if (hintsTaken_) return;
    // From now on every hint of the program shows here, for the rest of the run.
    hintsTaken_ = true;
    main_->takeHints([this](const std::string& hint) { StatusBar1.setPanelText(2, hint); });
}

void TFormFX::FormClose() {
    sohr();
}

// Saving comes first: if it throws, the window stays visible with the formulas still in it.
void TFormFX::closeWindow() {
    FormClose();
    hide();
}

void TFormFX::Button1Click() {
    Calc();
}

void TFormFX::Button2Click() {
    if (st_.FormulasChecked == 0) {
        ctx_.services.dispatcher.boxes().show(BoxKind::Information, kCheckFirstMessage);
        return;
    }
    // A failed save leaves by exception here, with the timers still stopped and the form open.
    sohr();
    main_->measureTimer().setEnabled(true);
    main_->emulateTimer().setEnabled(true);
    hide();  // saved just above; closing would write the file a second time
}

// Any key release puts back the text last loaded or saved, so typing on the keyboard does not
// last. Keypad input that has not been saved is dropped with it.
void TFormFX::FormulaKeyUp(int k) {
    const auto i = static_cast<std::size_t>(k - 1);
    Edit& field = FormulaEdit[i];
    field.setText("");
    if (i < formulaLines_.size()) field.setText(formulaOfLine(formulaLines_[i]));
}

// The timers are stopped along with the flag because formulasStep also runs Calc, which would set
// the flag back to 1 without Button1.
void TFormFX::FormulaMouseUp(int) {
    st_.FormulasChecked = 0;
    main_->measureTimer().setEnabled(false);
    main_->emulateTimer().setEnabled(false);
}

Edit* TFormFX::focusedFormula() {
    for (Edit& e : FormulaEdit)
        if (activeControl() == &e) return &e;
    return nullptr;
}

// Works only while a formula field stays the active control, so pressing a keypad button must not
// take the focus. With the focus elsewhere the key does nothing.
void TFormFX::KeyClick(const Key& key) {
    Edit* field = focusedFormula();
    if (!field) return;
    if (key.appends)
        field->appendText(key.appends);
    else
        field->setText("");
}

// --- keypad slide ----------------------------------------------------------------

void TFormFX::Button3Click() {
    if (slideRunning()) {
        // Pressed again mid-way: the keypad turns back from where it is.
        widening_ = !widening_;
        // Mirroring the step keeps the width steady when kWideWidth - kNarrowWidth equals
        // kSlideSteps. Turned at step 30 of widening, the width is kNarrowWidth + 30 before, and
        // kWideWidth - (kSlideSteps - 30), the same number, after.
        slideStep_ = kSlideSteps - slideStep_;
    } else {
        // At rest the present width alone decides the direction.
        widening_ = width() < kWideWidth;
        slideStep_ = 0;
    }
    Panel1.setVisible(widening_);
    applySlideWidth(widening_ ? kNarrowWidth + slideStep_ : kWideWidth - slideStep_);
    if (slideStep_ < kSlideSteps) SlideTimer.setEnabled(true);
}

void TFormFX::slideStep() {
    ++slideStep_;
    applySlideWidth(widening_ ? kNarrowWidth + slideStep_ : kWideWidth - slideStep_);
    if (slideStep_ >= kSlideSteps) SlideTimer.setEnabled(false);
}

void TFormFX::applySlideWidth(int w) {
    // The upper limit moves first, since a widening step could otherwise be held to the previous
    // maximum.
    setSizeLimits(kNarrowWidth, kHeight, w, kHeight);
    setSize(w, kHeight);
}

// --- formulas ------------------------------------------------------------------

void TFormFX::copyResultsToState() {
    for (std::size_t k = 0; k < kChannels; ++k) st_.FormulaValue[k] = ResultEdit[k].text();
}

void TFormFX::Calc() {
    st_.FormulasChecked = 1;
    std::array<long double, kChannels> v{};
    // A value text that is not a number throws here, outside the try below, so no result is
    // touched.
    for (std::size_t k = 0; k < kChannels; ++k) v[k] = strToFloat(VEdit[k].text());
    // Cleared before the loop because the evaluator's callback raises it during the loop; it is
    // read once, after all five formulas.
    parseFailed_ = false;
    for (std::size_t k = 0; k < kChannels; ++k) {
        const std::string& formula = FormulaEdit[k].text();
        // An empty formula leaves its result field alone, so a value typed there by hand stays in
        // force.
        if (formula.empty()) continue;
        std::string result;
        try {
            Evaluator1.setFormula(formula);
            result = floatToStr(Evaluator1.Evaluate(v));
        } catch (const std::exception&) {
            // A failure affects its own channel only: "1/V1" with V1 at 0 gives "0" and the loop
            // goes on to the next formula.
            result = "0";
        }
        ResultEdit[k].setText(result);
    }
    copyResultsToState();
    // One box for a formula that does not parse, counted on repeat while it is open,
    // however often the ticks find it.
    if (parseFailed_)
        ctx_.services.dispatcher.boxes().show(BoxKind::Information,
                                              TFormulaEvaluator::kFormulaErrorMessage);
}

// The order matters: listeners are told only after Calc has stored the new results, and not at all
// if Calc throws.
void TFormFX::formulasStep() {
    for (std::size_t k = 0; k < kChannels; ++k) VEdit[k].setText(st_.ChannelEdit[k].text());
    Calc();
    resultsPublished_.notify();
}

void TFormFX::sohr() {
    // A file removed or cut short while the program ran is made whole again rather than
    // losing the formulas on the way out.
    std::vector<std::string> lines;
    // The file is read again so that lines after the fifth are carried over; only the first five
    // are rebuilt from the fields.
    if (fileExists(filePath_)) lines = loadFormulaLines(filePath_);
    if (lines.size() < static_cast<std::size_t>(kFormulas)) lines.resize(kFormulas);
    for (std::size_t k = 0; k < kChannels; ++k)
        lines[k] = formulaPrefix(static_cast<int>(k + 1)) + FormulaEdit[k].text();
    saveFormulaLines(filePath_, lines);
    // Taken over only after the write succeeded, so the text FormulaKeyUp restores is what the
    // file holds.
    formulaLines_ = std::move(lines);
}

}  // namespace zeadc

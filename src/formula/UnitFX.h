#pragma once

// TFormFX, "Формулы управления выходами": the five output formulas F1..F5 over the
// channel values V1..V5, composed on a keypad, checked, kept in the formulas file, and
// evaluated by Calc on every measurement tick.

#include <array>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "formula/FormulaEvaluator.h"
#include "formula/FormulasFile.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "window/Window.h"

namespace zeadc {

class MainWindow;

class TFormFX : public FormWindow {
  public:
    static constexpr int kNarrowWidth = 355;  // keypad hidden
    static constexpr int kWideWidth = 555;    // keypad shown
    static constexpr int kHeight = 243;
    static constexpr int kKeypadWidth = 198;
    // The keypad slides over 200 one-pixel steps, 10 ms apart.
    static constexpr int kSlideSteps = 200;
    static constexpr int kSlideStepMs = 10;

    static constexpr const char* kCheckFirstMessage = "Сделай проверку формул!";

    struct Key {
        const char* name;     // SB_0, SB_Sin...
        const char* caption;  // what the key shows
        const char* hint;     // "" for none
        const char* appends;  // appended to the focused formula; null for "C"
        int width;
    };
    // Rows of the keypad, top to bottom, keys left to right.
    static const std::vector<std::vector<Key>>& keypadRows();

    TFormFX(WindowContext& ctx, std::string filePath = kFormulasFileName);

    // Window.
    void declare(Declarations& d) override;
    void wire() override;
    void create(const SettingsRecord* stored) override;
    void colourUses(ColourUses& uses) override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();  // "Проверка"
    void Button2Click();  // "Выход"
    void Button3Click();  // "Ввод"
    // Key released in formula field k (1..5): the saved formula comes back.
    void FormulaKeyUp(int k);
    // Mouse released over formula field k (1..5): the check is due again, acquisition pauses.
    void FormulaMouseUp(int k);
    // The keypad button of that designer name was pressed.
    void KeyClick(const Key& key);

    // Evaluates F1..F5 with V1..V5 into the result fields.
    void Calc();
    // Steps 4 and 5 of the measurement tick: the channel texts into V1..V5, Calc, and the
    // results published (FormulaValue) to the subscribers.
    void formulasStep();
    [[nodiscard]] Subscription subscribeResults(ObserverList::Observer observer) {
        return resultsPublished_.add(std::move(observer));
    }
    // Writes F1..F5 into the formulas file.
    void sohr();

    bool slideRunning() const { return SlideTimer.enabled(); }
    const std::vector<std::string>& FormulaLines() const { return formulaLines_; }

    Label Label1{"Label1", "Введите формулы управления"};
    std::array<Label, kChannels> VLabel;      // "V1=".."V5="
    std::array<Label, kChannels> FLabel;      // "F1=".."F5="
    std::array<Edit, kChannels> VEdit;        // Edit1..Edit5
    std::array<Edit, kChannels> FormulaEdit;  // Edit6..Edit10
    std::array<Edit, kChannels> ResultEdit;   // Edit11..Edit15: FormulaValue
    Memo Peremen{"Peremen"};
    Panel Panel1{"Panel1"};  // keypad
    std::vector<std::unique_ptr<Button>> Keys;
    Button Button3{"Button3", "Ввод"};
    Button Button1{"Button1", "Проверка"};
    Button Button2{"Button2", "Выход"};
    StatusBar StatusBar1{"StatusBar1"};
    Timer SlideTimer;

    TFormulaEvaluator Evaluator1;

  private:
    void layOut();
    void layOutKeypad();
    void slideStep();
    void applySlideWidth(int width);
    Edit* focusedFormula();
    void copyResultsToState();
    void closeWindow();

    WindowContext& ctx_;
    MeasurementState& st_;
    std::string filePath_;
    Link<MainWindow> main_;
    ObserverList resultsPublished_;
    std::vector<std::string> formulaLines_;
    bool hintsTaken_ = false;
    // Set by the evaluator's message during one Calc; shown once at its end.
    bool parseFailed_ = false;
    bool widening_ = false;
    int slideStep_ = 0;
};

}  // namespace zeadc

#pragma once

// TForm10, "Управление выходами": per output a source (a channel or a formula), a
// switch-on and a switch-off level. proverka decides the six outputs with hysteresis
// at the start of every alarm tick and sends them to the converter.

#include <array>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Color.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "window/Window.h"

namespace zeadc {

class MainWindow;
class TFormFX;

class TForm10 : public FormWindow {
  public:
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 206;
    // Source entries: 0 none, 1..5 channels, 6..10 formulas F1..F5.
    static constexpr int kSources = 11;
    static constexpr Color kOnColor = rgb(255, 0, 255);  // fuchsia
    static constexpr Color kOffColor = rgb(0, 0, 255);   // blue
    static constexpr long double kDefaultOnLevel = 10;
    static constexpr long double kDefaultOffLevel = 0;

    explicit TForm10(WindowContext& ctx);

    // Window.
    void wire() override;
    void create(const SettingsRecord* stored) override { FormCreate(stored); }
    void load(const SettingsRecord& r) override { zagr(r); }
    void save(SettingsRecord& r) const override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    void FormCreate(const SettingsRecord* stored);
    void zagr(const SettingsRecord& r);
    // Decides the six outputs, shows them and sends them to the converter.
    void proverka();
    // The formula results the formula editor published at a tick, as "F1=".."F5=" in this
    // window's status bar.
    void showFormulaResults();
    void Button1Click() { hide(); }  // "ОК"
    void Button2Click();             // "Формулы"

    double OutputSource(int k) const { return outputSource_.at(static_cast<std::size_t>(k - 1)); }

    // Output k (1..6) at index k - 1.
    std::array<Label, kOutputs> ColumnLabel;  // Label1..Label6: "Вых. 1".."Вых. 6"
    Label Label7{"Label7", "Канал №"};
    Label Label8{"Label8", "V сраб."};
    Label Label9{"Label9", "V откл."};
    Label Label10{"Label10", "Состояние"};
    std::array<ComboBox, kOutputs> SourceBox;  // ComboBox1..ComboBox6
    std::array<Edit, kOutputs> OnEdit;         // Edit1, Edit3, .. Edit11: "V сраб."
    std::array<Edit, kOutputs> OffEdit;        // Edit2, Edit4, .. Edit12: "V откл."
    std::array<Label, kOutputs> StateLabel;    // Label11..Label16
    Button Button1{"Button1", "ОК"};
    Button Button2{"Button2", "Формулы"};
    StatusBar StatusBar1{"StatusBar1"};

  private:
    void layOut();
    void decide(std::size_t k);
    void showState(std::size_t k);
    // Tells the journal which outputs the decision switched.
    void noteSwitches();

    WindowContext& ctx_;
    MeasurementState& st_;
    Link<MainWindow> main_;
    Link<TFormFX> formulas_;
    Subscription resultsShown_;
    std::array<double, kOutputs> outputSource_{};
};

}  // namespace zeadc

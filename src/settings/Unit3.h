#pragma once

// TForm3, "Выбор входов и каналов": the five input switches that every measurement tick
// reads, and a 5 x 5 matrix that only names the channel each input's label carries.
// Choosing a column pushes any other row that holds it one column on, with a click tone
// per selection.

#include <array>
#include <cstdint>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Random.h"
#include "window/Window.h"

namespace zeadc {

class TForm3 : public FormWindow {
  public:
    static constexpr int kWidth = 258;
    static constexpr int kHeight = 211;
    static constexpr int kRows = kChannels;
    static constexpr int kColumns = kChannels;
    static constexpr std::uint32_t kToneRange = 3000;  // Hz drawn from 0..2999
    static constexpr std::uint32_t kLowestTone = 37;   // the speaker call's lowest pitch
    static constexpr int kToneMs = 50;

    explicit TForm3(WindowContext& ctx);

    void create(const SettingsRecord*) override { FormCreate(); }
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    void FormCreate();
    // The click handler of every matrix button: the button of row and column (1..5)
    // has just been selected, by the operator or by a push.
    void RadioButtonClick(int row, int column);
    void Button1Click() { hide(); }

    // Input k (1..5) is switched on.
    bool inputOn(int input) const {
        return CheckBoxes.at(static_cast<std::size_t>(input - 1)).checked();
    }
    RadioButton& matrix(int row, int column) {
        return RadioButtons.at(static_cast<std::size_t>(kColumns * (row - 1) + column - 1));
    }
    // The column selected in a row (1..5), 0 when none.
    int selectedColumn(int row);

    std::array<CheckBox, kRows> CheckBoxes;  // CheckBox1..CheckBox5, "1-й вход".."5-й вход"
    std::array<GroupBox, kRows> GroupBoxes;  // GroupBox1..GroupBox5, one per matrix row
    std::array<RadioButton, kRows * kColumns> RadioButtons;  // RadioButton1..25, row by row
    std::array<Label, kRows> Labels;  // Label1..Label5, the channel of each row
    Button Button1{"Button1", "ОК"};
    // The last click tone drawn, in hertz.
    std::uint32_t ClickTone = 0;

  private:
    void layOut();

    WindowContext& ctx_;
    std::array<std::vector<RadioButton*>, kRows> rowGroups_;
    // Nothing else draws from it, so a run always plays the same tones.
    PseudoRandom random_;
};

// "1-й канал".."5-й канал".
std::string channelCaption(int channel);

}  // namespace zeadc

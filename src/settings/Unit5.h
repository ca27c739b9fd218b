#pragma once

// TForm5, "Настройка цвета": the five channel colours, the grid and background colours
// and the trace widths. A colour change reaches every window that shows the colour at
// once; the chart takes the new colours when "ОК" redraws it. Widths last for the run.

#include <array>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "window/Window.h"

namespace zeadc {

class MainWindow;

class TForm5 : public FormWindow {
  public:
    static constexpr int kWidth = 218;
    static constexpr int kHeight = 321;
    static constexpr int kMaxWidth = 10;

    explicit TForm5(WindowContext& ctx);

    void wire() override;
    void create(const SettingsRecord*) override { FormCreate(); }
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    void FormCreate();
    // An arrow press moved the width up-down of channel c (1..5).
    void UpDownClick(int channel);
    // The colour buttons: SpeedButton1..5 for the channels, 7 for the grid, 6 for the
    // background.
    void SpeedButtonClick(int button);
    // "ОК": hides the window and redraws the chart in the new colours.
    void Button1Click();

    Label Label6{"Label6", "Установка толщины линий"};
    Label Label7{"Label7", "и цвета графиков"};
    std::array<Label, kChannels> Labels;    // Label1..Label5, "Канал 1-й".."Канал 5-й"
    std::array<UpDown, kChannels> UpDowns;  // UpDown1..UpDown5, LineWidth
    std::array<Label, kChannels> WidthLabels;  // Label11..Label15, the width
    std::array<Button, 7> SpeedButtons;        // SpeedButton1..SpeedButton7
    Label Label9{"Label9", "Цвет сетки"};
    Label Label8{"Label8", "Цвет фона"};
    Button Button1{"Button1", "ОК"};
    ColorDialog ColorDialog1;

  private:
    void layOut();
    Color& colourOfButton(int button);
    ColourUse::Source sourceOfButton(int button) const;

    WindowContext& ctx_;
    Link<MainWindow> main_;
};

}  // namespace zeadc

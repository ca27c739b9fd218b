#pragma once

// The channel indicator: one small floating window per channel (TForm11..TForm15 are
// this one class for channels 1..5) showing the scaled reading and its unit in large
// digits, on top of every other window, sized to its text.

#include <array>
#include <string>

#include "platform/Controls.h"
#include "platform/FontDialog.h"
#include "platform/Form.h"
#include "window/Window.h"

namespace zeadc {

class MainWindow;
class TForm7;

inline constexpr const char* kIndicatorCaption = " канал";

// The reading as the indicator writes it: "00.00" and the unit, e.g. «05,00 В».
std::string indicatorText(double reading, const std::string& unit);
// The reading's font size in points on a desktop of this width: one 38th, halves to even.
int indicatorFontSize(int desktopWidth);
// Where the indicator of a channel (1..5) starts: the start of its fifth of the desktop.
int indicatorLeft(int desktopWidth, int channel);

class TForm11 : public FormWindow {
  public:
    static constexpr int kDesignWidth = 105;
    static constexpr int kDesignHeight = 40;

    TForm11(WindowContext& ctx, int channel);

    int channel() const { return channel_; }

    // Window.
    void wire() override;
    void create(const SettingsRecord*) override { FormCreate(); }
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    // Colours, reading size and place below the main window.
    void FormCreate();
    // A click on the reading: the font dialog, from its own last font.
    void Label1Click();
    // The main window's toggle: hidden when shown, else shown.
    void toggle();

    // Its step of the tick: the reading and the unit of the readings window, then the
    // channel colour.
    void tickStep();
    void showReading(double reading, const std::string& unit);
    void applyChannelColour();

    Label Label1{"Label1", "00,00"};
    FontDialog FontDialog1;

  private:
    WindowContext& ctx_;
    const int channel_;
    Link<MainWindow> main_;
    Link<TForm7> readings_;
    Subscription mainFrame_;
};

}  // namespace zeadc

#pragma once

// The channel indicator: one small floating window per channel (TForm11..TForm15 are
// this one class for channels 1..5) showing the scaled reading and its unit in large
// digits, on top of every other window, sized to its text.

#include <array>
#include <string>

#include "app/Window.h"
#include "platform/Controls.h"
#include "platform/FontDialog.h"
#include "platform/Form.h"

namespace zeadc {

class MainWindow;

inline constexpr const char* kIndicatorCaption = " канал";

// The reading as the indicator writes it: "00.00" and the unit, e.g. «05,00 В».
std::string indicatorText(double reading, const std::string& unit);
// The reading's font size in points on a desktop of this width: one 38th, halves to even.
int indicatorFontSize(int desktopWidth);
// Where the indicator of a channel (1..5) starts: the start of its fifth of the desktop.
int indicatorLeft(int desktopWidth, int channel);

class TForm11 : public Form, public Window {
  public:
    static constexpr int kDesignWidth = 105;
    static constexpr int kDesignHeight = 40;

    TForm11(WindowContext& ctx, int channel);

    int channel() const { return channel_; }

    // Window.
    Form& form() override { return *this; }
    void wire() override;
    void create(const SettingsRecord*) override { FormCreate(); }
    void offerCommands(CommandHandlers& commands) override;
    void colourUses(ColourUses& uses) override;

    // Colours, reading size and place below the main window.
    void FormCreate();
    // A click on the reading: the font dialog, from its own last font.
    void Label1Click();
    // The main window's toggle: hidden when shown, else shown.
    void toggle();

    // The tick's step 9: the reading with its unit, then the channel colour.
    void showReading(double reading, const std::string& unit);
    void applyChannelColour();

    Label Label1{"Label1", "00,00"};
    FontDialog FontDialog1;

  private:
    WindowContext& ctx_;
    const int channel_;
    MainWindow* main_ = nullptr;
};

// The five indicator windows by channel. Throws when one is missing or doubled: a
// wiring error found at start-up.
std::array<TForm11*, 5> indicatorWindows(const Windows& windows);

}  // namespace zeadc

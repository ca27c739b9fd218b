#include "settings/Unit11.h"

#include "core/MeasurementState.h"
#include "core/TickSteps.h"
#include "platform/Conversions.h"
#include "platform/Services.h"
#include "settings/Unit7.h"
#include "window/ColourPush.h"
#include "window/MainWindow.h"

namespace zeadc {

std::string indicatorText(double reading, const std::string& unit) {
    return formatFloat("00.00", reading) + " " + unit;
}

// A desktop 1920 wide gives 1920 / 38 = 50.5, so 51 points.
int indicatorFontSize(int desktopWidth) {
    return static_cast<int>(roundHalfEven(static_cast<long double>(desktopWidth) / 38.0L));
}

int indicatorLeft(int desktopWidth, int channel) {
    return static_cast<int>(
        roundHalfEven(static_cast<long double>(desktopWidth) / 5.0L * (channel - 1)));
}

TForm11::TForm11(WindowContext& ctx, int channel)
    : FormWindow(ctx.windows, "Form" + std::to_string(10 + channel), kIndicatorCaption),
      FontDialog1(ctx.services.fonts),
      ctx_(ctx),
      channel_(channel) {
    setStayOnTop(true);
    setBorderStyle(BorderStyle::ToolWindow);
    setBounds(0, 0, kDesignWidth, kDesignHeight);
    setColor(clGray);
    Font f;
    f.name = "Courier New";
    f.size = 0;
    f.pixelHeight = 35;
    f.bold = true;
    Label1.setFont(f);
    add(Label1, nullptr, 0, 0, kDesignWidth, kDesignHeight);
    Label1.onClick = [this] { Label1Click(); };
}

void TForm11::wire() {
    main_ = ctx_.windows.get<MainWindow>();
    readings_ = ctx_.windows.get<TForm7>();
}

void TForm11::tickStep() {
    // The state array counts channels from 0, while UnitText() takes the channel number from 1.
    showReading(ctx_.state.ReadingValue[static_cast<std::size_t>(channel_ - 1)],
                readings_->UnitText(channel_).text());
    applyChannelColour();
}

void TForm11::FormCreate() {
    applyColours(ctx_.state, *this);
    const DesktopSize desktop = ctx_.services.desktop.size();
    Font f = Label1.font();
    // The constructor set a pixel height and left the point size 0; here it is the other way
    // round, so only the point size is set.
    f.pixelHeight = 0;
    f.size = indicatorFontSize(desktop.width);
    Label1.setFont(f);
    // Under the main window's frame, which the desktop may tell only once it is shown.
    Form& main = main_->mainForm();
    const int left = indicatorLeft(desktop.width, channel_);
    // The left edge is fixed at creation, but the main window's top and height are read whenever
    // this runs. The captured reference names the main window's own form, so it outlives this
    // call.
    placeBy([this, &main, left] { setPosition(left, main.top() + main.outerHeight()); });
    mainFrame_ = main.subscribeFrame([this] { placeAgain(); });
}

void TForm11::Label1Click() {
    if (FontDialog1.Execute()) Label1.setFont(FontDialog1.font());
}

void TForm11::toggle() {
    if (visible())
        hide();
    else
        show();
}

void TForm11::showReading(double reading, const std::string& unit) {
    Label1.setCaption(indicatorText(reading, unit));
}

void TForm11::applyChannelColour() {
    applyColour(ctx_.state, *this, channelFont(channel_, Label1));
}

void TForm11::declare(Declarations& d) {
    d.command({.name = std::string(indicatorCommand(channel_)),
               .menu = "Индикаторы",
               .menuItem = " канал",
               .trayItem = "канал",
               .glyph = "Channel" + std::to_string(channel_),
               .run = [this] { toggle(); }});
    // The step name holds no channel number, so the windows of all channels declare it alike.
    d.tickStep("tick.indicators", [this] { tickStep(); });
}

void TForm11::colourUses(ColourUses& uses) {
    uses.push_back(channelFont(channel_, Label1));
    uses.push_back(backOfWindow());
}

}  // namespace zeadc

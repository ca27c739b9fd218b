#include "settings/Unit11.h"

#include <stdexcept>

#include "app/MainWindow.h"
#include "core/MeasurementState.h"
#include "platform/Conversions.h"
#include "platform/Services.h"

namespace zeadc {

std::string indicatorText(double reading, const std::string& unit) {
    return formatFloat("00.00", reading) + " " + unit;
}

int indicatorFontSize(int desktopWidth) {
    return static_cast<int>(roundHalfEven(static_cast<long double>(desktopWidth) / 38.0L));
}

int indicatorLeft(int desktopWidth, int channel) {
    return static_cast<int>(
        roundHalfEven(static_cast<long double>(desktopWidth) / 5.0L * (channel - 1)));
}

TForm11::TForm11(WindowContext& ctx, int channel)
    : Form("Form" + std::to_string(10 + channel), kIndicatorCaption),
      Window(ctx.windows),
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
    main_ = &ctx_.windows.get<MainWindow>();
}

void TForm11::FormCreate() {
    const MeasurementState& st = ctx_.state;
    applyChannelColour();
    setColor(st.BackColor);
    const DesktopSize desktop = ctx_.services.desktop.size();
    Font f = Label1.font();
    f.pixelHeight = 0;
    f.size = indicatorFontSize(desktop.width);
    Label1.setFont(f);
    const Form& main = main_->mainForm();
    setPosition(indicatorLeft(desktop.width, channel_), main.top() + main.height());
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
    Label1.setFontColor(ctx_.state.ChannelColor[static_cast<std::size_t>(channel_ - 1)]);
}

void TForm11::offerCommands(CommandHandlers& commands) {
    commands.offer(indicatorCommand(channel_), [this] { toggle(); });
}

void TForm11::colourUses(ColourUses& uses) {
    uses.push_back(channelFont(channel_, Label1));
    uses.push_back(backOfWindow());
}

std::array<TForm11*, 5> indicatorWindows(const Windows& windows) {
    std::array<TForm11*, 5> found{};
    for (Window* w : windows.list()) {
        auto* indicator = dynamic_cast<TForm11*>(w);
        if (!indicator) continue;
        const int c = indicator->channel();
        if (c < 1 || c > 5 || found[static_cast<std::size_t>(c - 1)])
            throw std::logic_error("indicator window of channel " + std::to_string(c) +
                                   " doubled or out of range");
        found[static_cast<std::size_t>(c - 1)] = indicator;
    }
    for (std::size_t k = 0; k < found.size(); ++k)
        if (!found[k])
            throw std::logic_error("indicator window of channel " + std::to_string(k + 1) +
                                   " not registered");
    return found;
}

}  // namespace zeadc

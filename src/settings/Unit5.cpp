/*
 * Lets the operator set each channel's line width and the colours of the channels, grid and
 * background. Everything is written straight into the shared measurement state, so there is no
 * pending copy to confirm or undo. A width change updates the state and its own label, while a
 * colour button also pushes the colour out to the windows that use it. The OK button hides the
 * window and has the main window redraw the chart, which needs the link that wire() fetches.
 */
#include "settings/Unit5.h"

#include "platform/Conversions.h"
#include "platform/Services.h"
#include "window/ColourPush.h"
#include "window/MainWindow.h"

namespace zeadc {

namespace {

const Font kHeadingFont{"MS Sans Serif", 0, 13, true};
const Font kWidthFont{"MS Sans Serif", 0, 11, true};

// Buttons 1 to 5 stand for the channels, so these two numbers must stay above kChannels;
// SpeedButtonClick() relies on that to tell the groups apart.
constexpr int kGridButton = 7;
constexpr int kBackButton = 6;

}  // namespace

TForm5::TForm5(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form5", "Настройка цвета"),
      Labels(numberedControlsCaptioned<Label, kChannels>(
          1, 1, "Label", [](int c) { return "Канал " + std::to_string(c) + "-й"; })),
      UpDowns(numberedControls<UpDown, kChannels>(1, 1, "UpDown")),
      WidthLabels(numberedControls<Label, kChannels>(11, 1, "Label", std::string("1"))),
      SpeedButtons(numberedControls<Button, 7>(1, 1, "SpeedButton", std::string(),
                                               ControlKind::SpeedButton)),
      ColorDialog1("ColorDialog1", ctx.services.colourPicker),
      ctx_(ctx) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    setStayOnTop(true);
    layOut();
    for (int c = 1; c <= kChannels; ++c) {
        UpDown& updown = UpDowns[static_cast<std::size_t>(c - 1)];
        updown.setRange(0, kMaxWidth);
        // Attached after the range is set, so setting the range cannot reach UpDownClick() and
        // write a width into the state.
        updown.onChange = [this, c] { UpDownClick(c); };
    }
    for (int n = 1; n <= static_cast<int>(SpeedButtons.size()); ++n) {
        Button& button = SpeedButtons[static_cast<std::size_t>(n - 1)];
        button.setGlyph("Colours");
        button.onClick = [this, n] { SpeedButtonClick(n); };
    }
    Button1.onClick = [this] { Button1Click(); };
    // Closing by the frame only hides the window; the chart redraw belongs to Button1Click().
    onClose = [this] { hide(); };
}

void TForm5::layOut() {
    add(Label6, nullptr, 7, 0, 200, 16).setFont(kHeadingFont);
    add(Label7, nullptr, 35, 16, 150, 16).setFont(kHeadingFont);
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Rows are 32 apart, so the fifth channel's colour button lands at 41 + 128 = 169; the
        // grid and background buttons below keep the same spacing at 201 and 233.
        const int row = 32 * k;
        add(Labels[i], nullptr, 18, 46 + row, 72, 16).setFont(kHeadingFont);
        add(UpDowns[i], nullptr, 104, 40 + row, 16, 24);
        add(WidthLabels[i], nullptr, 138, 48 + row, 20, 13).setFont(kWidthFont);
        add(SpeedButtons[i], nullptr, 165, 41 + row, 23, 22);
    }
    add(Label9, nullptr, 62, 205, 90, 16).setFont(kHeadingFont);
    add(SpeedButtons[kGridButton - 1], nullptr, 165, 201, 23, 22);
    add(Label8, nullptr, 64, 237, 90, 16).setFont(kHeadingFont);
    add(SpeedButtons[kBackButton - 1], nullptr, 165, 233, 23, 22);
    add(Button1, nullptr, 64, 264, 81, 25);
}

void TForm5::wire() {
    main_ = ctx_.windows.get<MainWindow>();
}

void TForm5::FormCreate() {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(ctx_.state, *this);
}

void TForm5::declare(Declarations& d) {
    d.command({.name = "N22Click",
               .menu = "Индикаторы",
               .menuItem = "Главное окно",
               .toolHint = "Настройка цвета",
               .glyph = "Colours",
               .run = [this] { show(); }});
}

// Each channel colours two labels, its name and its width figure, so both have to be listed here
// to follow a colour change.
void TForm5::colourUses(ColourUses& uses) {
    for (int c = 1; c <= kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        uses.push_back(channelFont(c, Labels[i]));
        uses.push_back(channelFont(c, WidthLabels[i]));
    }
    uses.push_back(gridFont(Label9));
    uses.push_back(backOfWindow());
}

// The new width goes into the state at once, but nothing is redrawn from here.
void TForm5::UpDownClick(int channel) {
    const auto i = static_cast<std::size_t>(channel - 1);
    ctx_.state.LineWidth[i] = UpDowns[i].position();
    WidthLabels[i].setCaption(intToStr(UpDowns[i].position()));
}

// Returns a reference into the shared state, so assigning to the result changes the stored colour
// itself. The grid and background numbers must be tested first, because the last line treats the
// number as a channel: button 3 gives ChannelColor[2].
Color& TForm5::colourOfButton(int button) {
    if (button == kGridButton) return ctx_.state.GridColor;
    if (button == kBackButton) return ctx_.state.BackColor;
    return ctx_.state.ChannelColor.at(static_cast<std::size_t>(button - 1));
}

// Has to sort the buttons exactly as colourOfButton() does; otherwise a colour would be stored in
// one place and pushed to the users of another.
ColourUse::Source TForm5::sourceOfButton(int button) const {
    if (button == kGridButton) return ColourUse::Source::Grid;
    if (button == kBackButton) return ColourUse::Source::Back;
    return ColourUse::Source::Channel;
}

// Button 3 changes ChannelColor[2] and pushes source Channel with number 3; button 6 changes
// BackColor and pushes source Back with 0, since no channel applies.
void TForm5::SpeedButtonClick(int button) {
    Color& colour = colourOfButton(button);
    if (ColorDialog1.execute()) colour = ColorDialog1.color();
    // Applied whether chosen or not: a cancelled choice re-applies the colour it had.
    ctx_.pushColours(sourceOfButton(button), button <= kChannels ? button : 0);
}

void TForm5::Button1Click() {
    hide();
    main_->redrawChart();
}

}  // namespace zeadc

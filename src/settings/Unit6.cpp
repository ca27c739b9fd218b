/*
 * Keeps three things in step for each channel: the up-down position, the offset step in the shared
 * state and the volts text beside the arrows. Creation colours the window, loads the stored steps
 * and then works out the texts. Later an arrow press copies the position into the state, and the
 * text follows from the state and the full scale typed in the main window. Saving reads the
 * up-downs, not the state.
 */
#include "settings/Unit6.h"

#include "platform/Conversions.h"
#include "platform/Services.h"
#include "settings/SettingsRecord.h"
#include "window/ColourPush.h"

namespace zeadc {

namespace {

const Font kNameFont{"MS Sans Serif", 0, 13, true};
const Font kVoltFont{"MS Sans Serif", 0, 16, true};

}  // namespace

std::string offsetVoltsText(std::int32_t fullScaleVolts, std::int32_t offsetStep) {
    // Dividing in long double keeps the fraction: with a full scale of 10 V one step is 0.05 V,
    // where integer division would give 0. Step -30 is then -1.5 V, and the limits of ±100 steps
    // come to half the full scale.
    const long double perStep = static_cast<long double>(fullScaleVolts) / 200.0L;
    return formatFloat("0.00", perStep * static_cast<long double>(offsetStep)) + " В";
}

TForm6::TForm6(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form6", "Смещения"),
      Labels(numberedControlsCaptioned<Label, kChannels>(
          1, 1, "Label", [](int c) { return "Канал " + std::to_string(c) + "-й"; })),
      UpDowns(numberedControls<UpDown, kChannels>(1, 1, "UpDown")),
      // The design text, with a point, until the first computed one.
      VoltLabels(numberedControls<Label, kChannels>(6, 1, "Label", std::string("0.00 В"))),
      ctx_(ctx) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    for (int c = 1; c <= kChannels; ++c) {
        UpDown& updown = UpDowns[static_cast<std::size_t>(c - 1)];
        updown.setRange(-kMaxStep, kMaxStep);
        // c is captured by value, since the handler runs after the loop has ended.
        updown.onChange = [this, c] { UpDownClick(c); };
    }
    Button1.onClick = [this] { Button1Click(); };
    onClose = [this] { hide(); };
}

void TForm6::layOut() {
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const int top = 8 + 32 * k;
        add(Labels[i], nullptr, 8, top, 72, 16).setFont(kNameFont);
        add(UpDowns[i], nullptr, 88, top, 16, 24);
        add(VoltLabels[i], nullptr, 112, top, 53, 20).setFont(kVoltFont);
    }
    add(Button1, nullptr, 56, 168, 75, 25);
}

void TForm6::FormCreate(const SettingsRecord* stored) {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(ctx_.state, *this);
    // Without a record the steps are left alone and the labels keep their design text.
    if (!stored) return;
    load(*stored);
    for (int c = 1; c <= kChannels; ++c)
        VoltLabels[static_cast<std::size_t>(c - 1)].setCaption(voltsTextOf(c));
}

void TForm6::load(const SettingsRecord& record) {
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // The up-down holds a 16-bit position: the low half of the stored number.
        UpDowns[i].setPosition(static_cast<std::int16_t>(record.OffsetStep[i] & 0xFFFF));
        ctx_.state.OffsetStep[i] = record.OffsetStep[i];
    }
}

void TForm6::save(SettingsRecord& record) const {
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        record.OffsetStep[i] = UpDowns[i].position();
    }
}

void TForm6::declare(Declarations& d) {
    d.command({.name = "N6Click",
               .menu = "Настройка",
               .menuItem = "Смещения",
               .toolHint = "Смещения (корректировка)",
               .glyph = "Offsets",
               .run = [this] { show(); }});
}

void TForm6::colourUses(ColourUses& uses) {
    for (int c = 1; c <= kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        uses.push_back(channelFont(c, Labels[i]));
        uses.push_back(channelFont(c, VoltLabels[i]));
    }
    uses.push_back(backOfWindow());
}

std::string TForm6::voltsTextOf(int channel) const {
    const std::int32_t fullScale = strToInt(ctx_.state.FullScaleEdit.text());
    return offsetVoltsText(fullScale, ctx_.state.OffsetStep[static_cast<std::size_t>(channel - 1)]);
}

void TForm6::UpDownClick(int channel) {
    const auto i = static_cast<std::size_t>(channel - 1);
    // Stored before the text is made: voltsTextOf reads the step from the state, and the new
    // offset holds even when the full scale cannot be parsed.
    ctx_.state.OffsetStep[i] = UpDowns[i].position();
    // A full scale that is not a whole number is reported; the label keeps its text.
    VoltLabels[i].setCaption(voltsTextOf(channel));
}

}  // namespace zeadc

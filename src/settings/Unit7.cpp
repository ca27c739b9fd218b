/*
 * Turns each channel's volts into a reading along a line set by two points. The text fields
 * themselves are the calibration: creation fills them with an identity and then with any stored
 * values, each tick parses them afresh, and saving parses them once more into the record. Results
 * go to ReadingValue in the shared state, where a channel keeps its old value if its line cannot
 * be computed. Both ways of closing the window save through FormClose.
 */
#include "settings/Unit7.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "core/TickSteps.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "window/ColourPush.h"

namespace zeadc {

namespace {

// A channel's two fields start 40 pixels apart and end 73 pixels into its column, which leaves 15
// before the next. Channel 5 starts at 51 + 4 × 88 = 403 and ends at 476, inside the width of 491.
constexpr int kColumnStep = 88;
constexpr int kFirstColumn = 51;
constexpr int kFieldWidth = 33;
constexpr int kFieldHeight = 21;

std::array<Label, kChannels> channelHeaders() {
    return {Label{"Label2", "1-й канал"}, Label{"Label3", "2-й канал"},
            Label{"Label4", "3-й канал"}, Label{"Label5", "4-й канал"},
            Label{"Label6", "5-й канал"}};
}

std::array<Label, kChannels> captions(int firstNumber, const char* caption) {
    auto make = [&](int i) { return Label{"Label" + std::to_string(firstNumber + i), caption}; };
    return {make(0), make(1), make(2), make(3), make(4)};
}

std::array<Edit, 5 * kChannels> calibrationFields() {
    // Lower points start at "0" and units at "В"; the upper ones are filled at creation.
    static constexpr const char* kDesignText[5] = {"", "0", "", "0", "В"};
    // I % 5 is the column, in the order fieldIndex uses. I = 6 gives Edit7 with the text "0",
    // which is LowerVolts(2): 5 × (2 - 1) + 1 = 6.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Edit, 5 * kChannels>{
            Edit{"Edit" + std::to_string(I + 1), kDesignText[I % 5]}...};
    }
    (std::make_index_sequence<5 * kChannels>{});
}

Font boldPixels(int pixels) {
    Font f;
    f.size = 0;
    f.pixelHeight = pixels;
    f.bold = true;
    return f;
}

}  // namespace

TForm7::TForm7(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form7", "Показания"),
      ChannelHeader(channelHeaders()),
      VoltsHeader(captions(7, "Напр.")),
      ValueHeader(captions(12, "Знач.")),
      UnitHeader(captions(17, "Ед.изм.")),
      Edit_(calibrationFields()),
      ctx_(ctx),
      state_(ctx.state) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    onClose = [this] { FormClose(); };
}

void TForm7::layOut() {
    add(Label1, nullptr, 32, 8, 430, 16).setFont(boldPixels(13));
    for (int c = 1; c <= kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        const int x0 = kFirstColumn + kColumnStep * (c - 1);
        add(ChannelHeader[i], nullptr, x0 + 2, 32, 80, 16).setFont(boldPixels(13));
        add(VoltsHeader[i], nullptr, x0 + 2, 48, 36, 13);
        add(ValueHeader[i], nullptr, x0 + 43, 48, 36, 13);
        add(UnitHeader[i], nullptr, x0, 115, 40, 13);
        add(UpperVolts(c), nullptr, x0, 64, kFieldWidth, kFieldHeight);
        add(LowerVolts(c), nullptr, x0, 88, kFieldWidth, kFieldHeight);
        add(UpperValue(c), nullptr, x0 + 40, 64, kFieldWidth, kFieldHeight);
        add(LowerValue(c), nullptr, x0 + 40, 88, kFieldWidth, kFieldHeight);
        add(UnitText(c), nullptr, x0 + 40, 112, kFieldWidth, kFieldHeight);
    }
    add(UpperCaption, nullptr, 3, 66, 46, 13);
    add(LowerCaption, nullptr, 3, 90, 46, 13);
    add(Button1, nullptr, 208, 144, 75, 25);
    add(Button2, nullptr, 8, 144, 75, 25);
    Button2.setVisible(false);
}

void TForm7::FormCreate(const SettingsRecord* stored) {
    // A channel whose two voltages are equal keeps this 1.0, as scaleChannel then writes nothing.
    state_.ReadingValue.fill(1.0);
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(state_, *this);
    for (int c = 1; c <= kChannels; ++c) UpperVolts(c).setText(state_.FullScaleEdit.text());
    // The identity: 0 V reads 0, full scale reads the full-scale number.
    for (int c = 1; c <= kChannels; ++c) {
        UpperValue(c).setText(UpperVolts(c).text());
        LowerValue(c).setText(LowerVolts(c).text());
    }
    // Comes last, so that stored numbers replace the identity.
    if (stored) zagr(*stored);
}

void TForm7::zagr(const SettingsRecord& r) {
    for (int c = 1; c <= kChannels; ++c) {
        const ChannelScale& s = r.Scale[static_cast<std::size_t>(c - 1)];
        UpperVolts(c).setText(floatToStr(s.UpperVolts));
        LowerVolts(c).setText(floatToStr(s.LowerVolts));
        UpperValue(c).setText(floatToStr(s.UpperValue));
        LowerValue(c).setText(floatToStr(s.LowerValue));
        UnitText(c).setText(unitTextFromCodes(r.UnitCode[static_cast<std::size_t>(c - 1)]));
    }
}

void TForm7::save(SettingsRecord& r) const {
    for (int c = 1; c <= kChannels; ++c) {
        ChannelScale& s = r.Scale[static_cast<std::size_t>(c - 1)];
        // A field that does not parse is saved as 10 for an upper point and 0 for a lower one, so
        // the record still gets a number. The tick counts the same text as 0 in either place.
        s.UpperVolts = strToDoubleDef(field(c, 0).text(), 10);
        s.LowerVolts = strToDoubleDef(field(c, 1).text(), 0);
        s.UpperValue = strToDoubleDef(field(c, 2).text(), 10);
        s.LowerValue = strToDoubleDef(field(c, 3).text(), 0);
        // Only three characters are kept: a longer unit comes back cut at the next start.
        r.UnitCode[static_cast<std::size_t>(c - 1)] = unitCodesFromText(UnitText(c).text(), c);
    }
}

void TForm7::sohr() {
    ctx_.sohr();
}

void TForm7::Button1Click() {
    // Saving comes first: an exception from it skips hide().
    FormClose();
    hide();
}

void TForm7::FormClose() {
    sohr();
}

void TForm7::Button2Click() {
    // Nothing is caught here, so an error in channel 3 leaves 4 and 5 with their previous readings
    // for this tick.
    for (int c = 1; c <= kChannels; ++c) scaleChannel(c);
}

// The line is k·x - b, with b = k·upperVolts - upperValue. If 5 V reads 100 and 1 V reads 0, k =
// 100 / 4 = 25 and b = 125 - 100 = 25, so 3 V reads 75 - 25 = 50.
void TForm7::scaleChannel(int c) {
    // A field that is not a number counts as 0, typed half-way or not.
    const long double upperVolts = strToFloatDef(UpperVolts(c).text(), 0);
    const long double lowerVolts = strToFloatDef(LowerVolts(c).text(), 0);
    // Equal voltages give no line: the reading stays as it was.
    if (upperVolts == lowerVolts) return;
    const long double upperValue = strToFloatDef(UpperValue(c).text(), 0);
    const long double lowerValue = strToFloatDef(LowerValue(c).text(), 0);
    // Calibrations near the end of the extended range overflow: an error, never "INF"
    // shown. volatile: no arithmetic moves past the reading of the flags.
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile const long double k = (upperValue - lowerValue) / (upperVolts - lowerVolts);
    throwOnMathFlags(std::fetestexcept(kMathFlags));
    // The tick has just written this field; strict, so a foreign text stops the tick.
    const long double x = state_.channelVolts(c);
    // Cleared again, because the flags are sticky and reading the volts in between may have set
    // some.
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double a = k * x;
    const long double b = k * upperVolts - upperValue;
    // The narrowing to double happens before the flags are read, so a result that fits the
    // extended range but not a double is reported too.
    volatile const double reading = static_cast<double>(a - b);
    throwOnMathFlags(std::fetestexcept(kMathFlags));
    state_.ReadingValue[static_cast<std::size_t>(c - 1)] = reading;
}

void TForm7::declare(Declarations& d) {
    // scaleChannel reads the volts the tick has written, so this step has to run after the one
    // that writes them.
    d.tickStep("tick.readings", [this] { Button2Click(); });
    d.command({.name = "N35Click",
               .menu = "Настройка",
               .menuItem = "Показания",
               .toolHint = "Настройка показаний",
               .glyph = "Readings",
               .run = [this] { show(); }});
}

void TForm7::colourUses(ColourUses& uses) {
    uses.push_back(backOfWindow());
    for (int c = 1; c <= kChannels; ++c)
        uses.push_back(channelFont(c, ChannelHeader[static_cast<std::size_t>(c - 1)]));
}

}  // namespace zeadc

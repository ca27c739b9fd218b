/*
 * Builds the alarm settings window, whose controls themselves hold the limits and speaker switches
 * that the alarm code reads. Creation sets defaults first and then lays the stored record over
 * them; saving copies the same controls back into a record. Slider moves are turned into
 * frequencies in the shared measurement state, where the alarm check finds them. The link limit
 * takes a separate path: it is kept in a side file, which is rewritten when the effective value
 * changes.
 */
#include "alarms/Unit8.h"

#include <cmath>
#include <limits>

#include "platform/Conversions.h"
#include "settings/SettingsRecord.h"
#include "window/ColourPush.h"

namespace zeadc {

namespace {

std::array<Label, kChannels> rowCaptions() {
    return {Label{"Label6", "Канал 1-й"}, Label{"Label7", "Канал 2-й"},
            Label{"Label8", "Канал 3-й"}, Label{"Label9", "Канал 4-й"},
            Label{"Label10", "Канал 5-й"}};
}

}  // namespace

TForm8::TForm8(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form8", "Настройка сигнализации"),
      RowCaption(rowCaptions()),
      MinEdit(numberedControls<Edit, kChannels>(1, 1, "Edit", std::string("0"))),
      MaxEdit(numberedControls<Edit, kChannels>(6, 1, "Edit")),
      SpeakerBox(numberedControls<CheckBox, kChannels>(1, 1, "CheckBox")),
      ToneBar(numberedControls<TrackBar, kChannels>(1, 1, "TrackBar")),
      ctx_(ctx),
      state_(ctx.state),
      speaker_(ctx.services.speaker) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    for (int k = 0; k < kChannels; ++k) {
        ToneBar[k].setRange(0, kMaxTonePosition);
        ToneBar[k].onChange = [this, k] { trackBarChange(k + 1); };
    }
    Button1.onClick = [this] { Button1Click(); };
    LinkLimitEdit.onChange = [this] { rememberLinkLimit(); };
    onClose = [this] { hide(); };
}

void TForm8::layOut() {
    add(Label1, nullptr, 76, 4, 170, 13);
    add(Label2, nullptr, 82, 18, 160, 13);
    add(Label3, nullptr, 88, 38, 30, 13);
    add(Label4, nullptr, 144, 38, 30, 13);
    add(Label5, nullptr, 180, 38, 140, 13);
    for (int k = 0; k < kChannels; ++k) {
        // Rows are 30 px apart: the fifth starts at 178 and its slider ends at 202, just above the
        // link limit's captions at 204.
        const int top = 58 + 30 * k;
        add(RowCaption[k], nullptr, 8, top + 4, 64, 13);
        add(MinEdit[k], nullptr, 72, top, 50, 21);
        add(MaxEdit[k], nullptr, 128, top, 50, 21);
        add(SpeakerBox[k], nullptr, 188, top + 2, 17, 17);
        add(ToneBar[k], nullptr, 208, top - 2, 104, 26);
    }
    add(Button1, nullptr, 120, 206, 75, 25);
    add(Label11, nullptr, 8, 204, 60, 13);
    add(Label12, nullptr, 8, 218, 60, 13);
    add(LinkLimitEdit, nullptr, 68, 208, 44, 21);
    LinkLimitEdit.setHint(
        "Нет ответа АЦП дольше стольких секунд при измерении — сигнал «НЕТ СВЯЗИ»");
}

void TForm8::FormCreate(const SettingsRecord* stored) {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(state_, *this);
    // MAX starts at the full scale text, so the shared state must hold that before this window is
    // created.
    for (Edit& max : MaxEdit) max.setText(state_.FullScaleEdit.text());
    // Equals what slider position 0 gives, so tone and slider agree even where no slider is ever
    // moved.
    state_.AlarmTone.fill(kStartTone);
    if (stored) zagr(*stored);
}

std::int64_t TForm8::linkLimitMs() const {
    // Text that is no number becomes 0 and so gets the default. The field holds seconds: 1.5 gives
    // 1500 ms, while 0.0004 rounds to 0 ms and also falls back to 2000.
    const std::int64_t ms = roundHalfEven(strToFloatDef(LinkLimitEdit.text(), 0) * 1000);
    // No whole millisecond is no limit at all: its side file could not keep it either.
    if (ms < 1) return kDefaultLinkLimitMs;
    return std::min(ms, kLongestLinkLimitMs);
}

// Bytes that are not ours leave the 2 s.
void TForm8::loadLinkLimit(const std::string& bytes) {
    std::string text = bytes;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto value = tryStrToInt(text);
    if (!value || *value <= 0 || *value > kLongestLinkLimitMs) return;
    // Set before the text, so that a change event from the field finds the value already
    // remembered and does not write back the file just read.
    rememberedLinkLimitMs_ = *value;
    LinkLimitEdit.setText(floatToStr(static_cast<long double>(*value) / 1000));
}

// Written where the value changes.
void TForm8::rememberLinkLimit() {
    // Compares the effective limit, not the text: clearing a field that held 2 still means 2000
    // ms, so nothing is written.
    const std::int64_t ms = linkLimitMs();
    if (ms == rememberedLinkLimitMs_) return;
    rememberedLinkLimitMs_ = ms;
    ctx_.saveSideFile(kLinkAlarmFileName);
}

void TForm8::declare(Declarations& d) {
    // The file holds the effective milliseconds, not the typed text; the loader strips the line
    // end added here before parsing.
    d.sideFile({.name = kLinkAlarmFileName,
                .load = [this](const std::string& bytes) { loadLinkLimit(bytes); },
                .save = [this] { return std::to_string(linkLimitMs()) + "\n"; }});
    d.command({.name = "N36Click",
               .menu = "Настройка",
               .menuItem = "Сигнализация",
               .toolHint = "Сигнализация",
               .glyph = "Alarm",
               .run = [this] { show(); }});
}

void TForm8::colourUses(ColourUses& uses) {
    uses.push_back(backOfWindow());
    for (int k = 0; k < kChannels; ++k) uses.push_back(channelFont(k + 1, RowCaption[k]));
}

void TForm8::zagr(const SettingsRecord& record) {
    for (int k = 0; k < kChannels; ++k) {
        MinEdit[k].setText(floatToStr(record.AlarmBandMin[k]));
        MaxEdit[k].setText(floatToStr(record.AlarmBandMax[k]));
    }
    // Switches before pitches: a stored pitch then sounds its test tone once.
    for (int k = 0; k < kChannels; ++k) SpeakerBox[k].setChecked(record.SpeakerOn[k] == 1);
    // Moving a slider also sets the channel's tone through its change handler, so the frequency
    // itself needs no field in the record.
    for (int k = 0; k < kChannels; ++k) ToneBar[k].setPosition(record.TonePosition[k]);
}

void TForm8::trackBarChange(int channel) {
    const int k = channel - 1;
    // Positions 0 to 15 give 100 to 1600 Hz in steps of 100; position 4 is 500 Hz.
    state_.AlarmTone[k] = (ToneBar[k].position() + 1) * 100;
    if (SpeakerBox[k].checked()) speaker_.beep(state_.AlarmTone[k], kTestToneMs);
}

void TForm8::save(SettingsRecord& record) const {
    for (int k = 0; k < kChannels; ++k) {
        // Unreadable limits are stored as 0 for MIN and 10 for MAX, so the next load shows those
        // numbers in the fields.
        record.AlarmBandMin[k] = strToDoubleDef(MinEdit[k].text(), 0.0);
        record.AlarmBandMax[k] = strToDoubleDef(MaxEdit[k].text(), 10.0);
        record.SpeakerOn[k] = SpeakerBox[k].checked() ? 1 : 0;
        record.TonePosition[k] = ToneBar[k].position();
    }
}

}  // namespace zeadc

#pragma once

// TForm8, "Настройка сигнализации": per channel a lower and an upper limit, a speaker
// switch and a tone pitch. The alarm tick reads these controls afresh every time; the
// settings writer takes them through fillRecord.

#include <array>
#include <cstdint>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Services.h"
#include "settings/SettingsRecord.h"
#include "window/Window.h"

namespace zeadc {

class TForm8 : public FormWindow {
  public:
    static constexpr int kWidth = 322;
    static constexpr int kHeight = 260;
    static constexpr int kMaxTonePosition = 15;
    static constexpr int kStartTone = 100;  // Hz, the tone of position 0
    static constexpr int kTestToneMs = 50;  // played when the pitch is moved
    // The link alarm's limit, in seconds in the window and in milliseconds in its side file.
    static constexpr std::int64_t kDefaultLinkLimitMs = 2000;
    static constexpr std::int64_t kLongestLinkLimitMs = 24 * 3600 * 1000;

    explicit TForm8(WindowContext& ctx);

    // Window.
    void create(const SettingsRecord* stored) override { FormCreate(stored); }
    void load(const SettingsRecord& r) override { zagr(r); }
    void save(SettingsRecord& r) const override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    // Places and colours the window, sets the defaults and loads the stored settings.
    void FormCreate(const SettingsRecord* stored);
    // Applies the stored limits, speaker switches and pitches.
    void zagr(const SettingsRecord& record);

    void TrackBar1Change() { trackBarChange(1); }
    void TrackBar2Change() { trackBarChange(2); }
    void TrackBar3Change() { trackBarChange(3); }
    void TrackBar4Change() { trackBarChange(4); }
    void TrackBar5Change() { trackBarChange(5); }
    // "ОК": the window is only hidden, never destroyed.
    void Button1Click() { hide(); }

    // No reply for longer than this while measuring is the link alarm: the field's seconds,
    // 2 s when it holds no number of at least a millisecond.
    std::int64_t linkLimitMs() const;

    // Channel n (1..5) is at index n - 1.
    Label Label1{"Label1", "Установка крайних значений"};
    Label Label2{"Label2", "срабатывания сигнализации"};
    Label Label3{"Label3", "MIN"};
    Label Label4{"Label4", "MAX"};
    Label Label5{"Label5", "Тональность PC-Speaker'a"};
    std::array<Label, kChannels> RowCaption;  // Label6..Label10, "Канал 1-й".."Канал 5-й"
    std::array<Edit, kChannels> MinEdit;      // Edit1..Edit5, column "MIN"
    std::array<Edit, kChannels> MaxEdit;      // Edit6..Edit10, column "MAX"
    std::array<CheckBox, kChannels> SpeakerBox;  // CheckBox1..CheckBox5
    std::array<TrackBar, kChannels> ToneBar;     // TrackBar1..TrackBar5, 0..15
    Button Button1{"Button1", "ОК"};
    Label Label11{"Label11", "Нет связи"};
    Label Label12{"Label12", "дольше, с"};
    Edit LinkLimitEdit{"Edit11", "2"};

  private:
    void layOut();
    void trackBarChange(int channel);
    void loadLinkLimit(const std::string& bytes);
    void rememberLinkLimit();

    WindowContext& ctx_;
    MeasurementState& state_;
    Speaker& speaker_;
    std::int64_t rememberedLinkLimitMs_ = kDefaultLinkLimitMs;
};

// The link alarm's limit beside the settings file: milliseconds on one line.
inline constexpr const char* kLinkAlarmFileName = "ZE_adcLinkAlarm.txt";

}  // namespace zeadc

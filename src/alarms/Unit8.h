#pragma once

// TForm8, "Настройка сигнализации": per channel a lower and an upper limit, a speaker
// switch and a tone pitch. The alarm tick reads these controls afresh every time; the
// settings writer takes them through fillRecord.

#include <array>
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

  private:
    void layOut();
    void trackBarChange(int channel);

    WindowContext& ctx_;
    MeasurementState& state_;
    Speaker& speaker_;
};

}  // namespace zeadc

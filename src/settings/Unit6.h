#pragma once

// TForm6, "Смещения": the zero offset of each channel in steps of 1/200 of full scale,
// with the shift in volts beside each up-down. The tick reads OffsetStep; the window
// keeps the up-down positions in the settings record.

#include <array>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "window/Window.h"

namespace zeadc {

class TForm6 : public FormWindow {
  public:
    static constexpr int kWidth = 194;
    static constexpr int kHeight = 226;
    static constexpr int kMaxStep = 100;

    explicit TForm6(WindowContext& ctx);

    // FormCreate loads the stored positions itself, after placing and colouring.
    void create(const SettingsRecord* stored) override { FormCreate(stored); }
    void load(const SettingsRecord& record) override;
    void save(SettingsRecord& record) const override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    void FormCreate(const SettingsRecord* stored);
    // An arrow press moved up-down c (1..5).
    void UpDownClick(int channel);
    void Button1Click() { hide(); }

    std::array<Label, kChannels> Labels;    // Label1..Label5, "Канал 1-й".."Канал 5-й"
    std::array<UpDown, kChannels> UpDowns;  // UpDown1..UpDown5, OffsetStep
    std::array<Label, kChannels> VoltLabels;  // Label6..Label10, OffsetVolts
    Button Button1{"Button1", "ОК"};

  private:
    void layOut();
    // The shift of channel c in volts, from the main window's full scale parsed strictly.
    std::string voltsTextOf(int channel) const;

    WindowContext& ctx_;
};

// (full scale / 200) × step as "0.00" followed by " В".
std::string offsetVoltsText(std::int32_t fullScaleVolts, std::int32_t offsetStep);

}  // namespace zeadc

#pragma once

// TForm7, "Показания": per channel a straight line through two calibration points that
// turns the channel's volts into the operator's units, and the unit text the indicators
// show after the reading. The tick runs the hidden "Применить"'s handler every time, so an
// edit acts from the next tick on. Closing the window writes the settings file (sohr).

#include <array>
#include <string>

#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "settings/SettingsRecord.h"
#include "window/Window.h"

namespace zeadc {

class TForm7 : public FormWindow {
  public:
    static constexpr int kWidth = 491;
    static constexpr int kHeight = 203;

    explicit TForm7(WindowContext& ctx);

    // Window.
    void create(const SettingsRecord* stored) override { FormCreate(stored); }
    void load(const SettingsRecord& r) override { zagr(r); }
    void save(SettingsRecord& r) const override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    // Readings 1.0, placement, colours, the identity calibration up to "Напряжение, max",
    // then the stored calibration and units.
    void FormCreate(const SettingsRecord* stored);
    // The stored calibration and units into the fields.
    void zagr(const SettingsRecord& r);
    // Writes the settings file from every window's fields.
    void sohr();

    // "ОК": closes the window, which saves the settings.
    void Button1Click();
    // "Применить": every channel's reading from its calibration and its volts.
    void Button2Click();
    // Closing by "ОК" or by the close box. A failed write leaves the window open.
    void FormClose();

    // The fields of channel c (1..5).
    Edit& UpperVolts(int c) { return field(c, 0); }
    Edit& LowerVolts(int c) { return field(c, 1); }
    Edit& UpperValue(int c) { return field(c, 2); }
    Edit& LowerValue(int c) { return field(c, 3); }
    Edit& UnitText(int c) { return field(c, 4); }
    const Edit& UnitText(int c) const { return Edit_[fieldIndex(c, 4)]; }

    Label Label1{"Label1", "Настройка показаний и единиц измерений индикаторов"};
    std::array<Label, kChannels> ChannelHeader;  // Label2..Label6, "1-й канал".."5-й канал"
    std::array<Label, kChannels> VoltsHeader;  // "Напр."
    std::array<Label, kChannels> ValueHeader;  // "Знач."
    std::array<Label, kChannels> UnitHeader;   // "Ед.изм."
    Label UpperCaption{"Label22", "Верхнее"};
    Label LowerCaption{"Label23", "Нижнее"};
    // Edit1..Edit25: channel c holds Edit5(c-1)+1 .. Edit5(c-1)+5, in the order upper
    // volts, lower volts, upper value, lower value, unit.
    std::array<Edit, 5 * kChannels> Edit_;
    Button Button1{"Button1", "ОК"};
    Button Button2{"Button2", "Применить"};

  private:
    static std::size_t fieldIndex(int c, int column) {
        return static_cast<std::size_t>(5 * (c - 1) + column);
    }
    Edit& field(int c, int column) { return Edit_[fieldIndex(c, column)]; }
    const Edit& field(int c, int column) const { return Edit_[fieldIndex(c, column)]; }
    void layOut();
    void scaleChannel(int c);

    WindowContext& ctx_;
    MeasurementState& state_;
};

}  // namespace zeadc

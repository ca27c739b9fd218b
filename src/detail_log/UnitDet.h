#pragma once

// TFormDet, "Настройка детализации": the detail rate, chosen with eight radio buttons,
// and the detail timer that writes a row of the day's detail file at that rate. The
// window owns the detail log (and with it the writer thread) for the program's life.

#include <array>
#include <vector>

#include "detail_log/DetailLog.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Observers.h"
#include "platform/Timer.h"
#include "window/Window.h"

namespace zeadc {

class MainWindow;

inline constexpr int kDetailRates = 8;

// The detail timer's interval of choice n (1..8), and its caption.
int detailInterval(int choice);
const char* detailRateCaption(int choice);
// At rest (recording off or measurement stopped) the tick only keeps a block closed, which
// needs no more than a look a second: faster choices tick this often meanwhile.
inline constexpr int kRestIntervalMs = 1000;

class TFormDet : public FormWindow {
  public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 202;
    static constexpr int kDesignChoice = 4;

    explicit TFormDet(WindowContext& ctx, DetailWriter::Options writer = {});

    // Window.
    void wire() override;
    void create(const SettingsRecord* stored) override { FormCreate(stored); }
    void load(const SettingsRecord& r) override { zagr(r); }
    void save(SettingsRecord& r) const override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    // Places and colours the window and loads the stored choice.
    void FormCreate(const SettingsRecord* stored);
    // Selects the stored choice when it is 1..8.
    void zagr(const SettingsRecord& record);
    // Gives the detail timer the interval of the selected choice (at rest, at most one tick
    // a second); run by the alarm tick, and at once when recording or measurement starts.
    void skorost();
    // The detail timer's handler: one detail tick.
    void tik() { log_.Log(); }
    // "ОК": the window is only hidden.
    void Button1Click() { hide(); }

    // The selected choice 1..8, 0 when none is.
    int choice() const;
    DetailLog& detailLog() { return log_; }

    // RadioButton1..RadioButton8 at index 0..7, in the order of the rates.
    std::array<RadioButton, kDetailRates> RadioButtons;
    Button Button1{"Button1", "ОК"};
    Timer Timer1;  // DetailTimer

  private:
    void layOut();
    void recordingSwitched();
    bool atRest() const;

    WindowContext& ctx_;
    Link<MainWindow> main_;
    std::vector<RadioButton*> group_;
    bool recording_ = false;
    Subscription recordingSwitch_;
    Subscription measureTimer_;
    Subscription emulateTimer_;
    DetailLog log_;
};

}  // namespace zeadc

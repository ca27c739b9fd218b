/*
 * Ties eight rate buttons to the timer that writes detail rows. The checked button is the whole
 * state of the choice: skorost() reads it, turns it into Timer1's interval and stretches short
 * intervals while nothing is being recorded, and each Timer1 tick runs one pass of the log.
 * skorost() runs from the alarm tick and also from the subscriptions made in wire(), so a change
 * of the recording switch or of a run timer takes effect at once. wire() has to come before the
 * first tick or rate update, because the rest check and the log's two conditions go through main_.
 */
#include "detail_log/UnitDet.h"

#include <algorithm>

#include "core/TickSteps.h"
#include "journal/EventJournal.h"
#include "platform/Services.h"
#include "settings/SettingsRecord.h"
#include "window/ColourPush.h"
#include "window/MainWindow.h"

namespace zeadc {

namespace {

struct Rate {
    const char* caption;
    int intervalMs;
};

// Leading spaces line the numbers up in the fixed-pitch font.
constexpr Rate kRates[kDetailRates] = {
    {"MAX показаний в 1 сек", 1},      {" 20 показаний в 1 сек", 50},
    {" 10 показаний в 1 сек", 100},    {"  1 показание в 1 сек", 1000},
    {" 10 показаний в 1 мин", 6000},   {"  1 показание в 1 мин", 60000},
    {" 10 показаний в 1 час", 360000}, {"  1 показание в 1 час", 3600000},
};

// Names count from 1 while the table counts from 0: make(0) gives "RadioButton1" with the 1 ms
// caption.
std::array<RadioButton, kDetailRates> radioButtons() {
    auto make = [](int i) {
        return RadioButton{"RadioButton" + std::to_string(i + 1), kRates[i].caption};
    };
    // Each element is built in place from a returned temporary, so no button is copied or moved. A
    // new rate needs its own make() here as well as a row in kRates.
    return {make(0), make(1), make(2), make(3), make(4), make(5), make(6), make(7)};
}

bool lowered(const Panel& p) {
    return p.bevelOuter() == Bevel::Lowered;
}

}  // namespace

// The choice must be 1..8, as nothing checks it here; skorost() leaves on 0 before calling. Choice
// 4 reads kRates[3], 1000 ms.
int detailInterval(int choice) {
    return kRates[choice - 1].intervalMs;
}

const char* detailRateCaption(int choice) {
    return kRates[choice - 1].caption;
}

// The log's conditions look main_ up when they are called, not now: it is set only in wire().
TFormDet::TFormDet(WindowContext& ctx, DetailWriter::Options writer)
    : FormWindow(ctx.windows, "FormDet", "Настройка детализации"),
      RadioButtons(radioButtons()),
      Timer1(ctx.services.timers, "Timer1", 1000, true),
      ctx_(ctx),
      log_(
          ctx.state, ctx.services.clock,
          {[this] { return lowered(main_->recordingSwitch()); },
           [this] { return main_->measureTimer().enabled() || main_->emulateTimer().enabled(); }},
          [&ctx](const std::string& message) {
              ctx.journal.noteFailure(events::detailWriteFailed(ctx.journal.now(), message));
              ctx.report(message);
          },
          writer) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    // Stays selected when no stored choice, or one out of range, is loaded later.
    RadioButtons[kDesignChoice - 1].setChecked(true);
    Timer1.onTimer = [this] { tik(); };
    Button1.onClick = [this] { Button1Click(); };
    onClose = [this] { hide(); };
}

void TFormDet::layOut() {
    Font font;
    font.name = "Courier New";
    font.size = 0;
    font.pixelHeight = 16;
    font.bold = true;
    for (int i = 0; i < kDetailRates; ++i) {
        RadioButton& b = RadioButtons[i];
        add(b, nullptr, 12, 4 + 18 * i, 228, 18);
        b.setFont(font);
        b.setGroup(&group_);
        // All the buttons share this one list, so each also reaches those added after it.
        group_.push_back(&b);
    }
    // The last radio row ends at 4 + 18 * 7 + 18 = 148, just above this button.
    add(Button1, nullptr, (kWidth - 8 - 75) / 2, 150, 75, 23);
}

void TFormDet::wire() {
    main_ = ctx_.windows.get<MainWindow>();
    // Taken before subscribing, so that the first notification is compared with the switch's real
    // position.
    recording_ = lowered(main_->recordingSwitch());
    recordingSwitch_ = main_->recordingSwitch().subscribe([this] { recordingSwitched(); });
    // A run that starts gets its first row at the chosen rate, not after a resting tick.
    measureTimer_ = main_->measureTimer().subscribeEnabled([this] { skorost(); });
    emulateTimer_ = main_->emulateTimer().subscribeEnabled([this] { skorost(); });
}

// A run needs both the recording switch down and one of the two timers going; either missing means
// rest.
bool TFormDet::atRest() const {
    return !lowered(main_->recordingSwitch()) ||
           !(main_->measureTimer().enabled() || main_->emulateTimer().enabled());
}

void TFormDet::recordingSwitched() {
    const bool on = lowered(main_->recordingSwitch());
    // Switched off: the rows of the run are on disk before the click returns.
    if (recording_ && !on) log_.flush();
    // Updated on every notification, so only a step from on to off flushes, not a repeated off.
    recording_ = on;
    skorost();
}

void TFormDet::FormCreate(const SettingsRecord* stored) {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    if (stored) zagr(*stored);
    applyColours(ctx_.state, *this);
}

void TFormDet::zagr(const SettingsRecord& record) {
    const int stored = record.DetailRateChoice;
    // Drops anything outside the table, including the 0 that save() writes when no button is
    // checked.
    if (stored >= 1 && stored <= kDetailRates) RadioButtons[stored - 1].setChecked(true);
}

void TFormDet::save(SettingsRecord& record) const {
    record.DetailRateChoice = choice();
}

int TFormDet::choice() const {
    for (int i = 0; i < kDetailRates; ++i)
        if (RadioButtons[i].checked()) return i + 1;
    return 0;
}

void TFormDet::skorost() {
    // The alarm tick's heartbeat also shows what the writer could not store.
    log_.reportWriteErrors();
    const int n = choice();
    if (n == 0) return;
    const int interval = detailInterval(n);
    // At rest choice 1 goes from 1 ms to 1000 ms, while choice 5 keeps its 6000 ms.
    Timer1.setInterval(atRest() ? std::max(interval, kRestIntervalMs) : interval);
}

void TFormDet::declare(Declarations& d) {
    d.tickStep("alarmTick.detailRate", [this] { skorost(); });
    // Ends of a run: "Стоп" and the start-up, and emulation switched off. Each waits
    // until what is pending is on disk.
    d.tickStep("run.end", [this] {
        // Closed before the flush, so that the flush also covers what closing the block adds.
        log_.CloseDetailBlock();
        log_.flush();
    });
    d.tickStep("run.emulationEnd", [this] {
        log_.CloseDetailBlockUnchecked();
        log_.flush();
    });
    d.command({.name = "N38Click",
               .menu = "Настройка",
               .menuItem = "Детализация",
               .glyph = "Detail",
               .run = [this] { show(); }});
}

void TFormDet::colourUses(ColourUses& uses) {
    uses.push_back(backOfWindow());
    for (RadioButton& b : RadioButtons) {
        uses.push_back(gridFont(b));
        uses.push_back(backOf(b));
    }
}

}  // namespace zeadc

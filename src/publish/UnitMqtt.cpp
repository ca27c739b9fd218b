/*
 * Runs the window for the broker's settings and feeds the publisher from the program's live state.
 * Settings go from the file or the fields through apply, which restarts the session and picks what
 * drives the rows: the measuring tick or RowTimer. StatusTimer looks again and again at the other
 * windows for changed meta and crossed alarm bands, and refreshes the status lines. Link events
 * come by subscription. The other windows are reached through pointers set in wire, which must run
 * before create, as create may already gather meta.
 */
#include "publish/UnitMqtt.h"

#include <algorithm>
#include <utility>

#include "alarms/Unit8.h"
#include "core/TickSteps.h"
#include "detail_log/UnitDet.h"
#include "device/DeviceLink.h"
#include "formula/UnitFX.h"
#include "outputs/Unit10.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "settings/Unit7.h"
#include "window/ColourPush.h"
#include "window/Declarations.h"
#include "window/MainWindow.h"

#ifndef ZEADC_VERSION
// Stands in when the build does not define a version; meta publishes it as the program's version.
#define ZEADC_VERSION "0"
#endif

namespace zeadc {

namespace {

constexpr int kLabelWidth = 150;
// The field column ends at 164 + 346 = 510, and so does the port field, at 452 + 58.
constexpr int kFieldLeft = 164;
constexpr int kFieldWidth = 346;
constexpr int kRowHeight = 26;
constexpr int kFieldHeight = 21;

std::optional<double> numberOf(const std::string& text) {
    const auto v = tryStrToFloat(text);
    // Text that is not a number gives an empty value, which is published as null.
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}

std::vector<std::string> rateItems() {
    std::vector<std::string> items{"каждое измерение"};
    // Item 0 stands for every measurement and item n for detail rate n, so the box's index can be
    // stored as the rate without a table.
    for (int n = 1; n <= kDetailRates; ++n) {
        std::string caption = detailRateCaption(n);
        caption.erase(0, caption.find_first_not_of(' '));
        items.push_back(caption);
    }
    return items;
}

}  // namespace

TFormMqtt::TFormMqtt(WindowContext& ctx, SessionFactory sessions, Spool::Options spool)
    : FormWindow(ctx.windows, "FormMqtt", "Публикация в MQTT"),
      RowTimer(ctx.services.timers, "RowTimer", 1000, false),
      StatusTimer(ctx.services.timers, "StatusTimer", kStatusIntervalMs, true),
      ctx_(ctx),
      publisher_(std::move(spool), std::move(sessions)) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    PasswordEdit.setMasked(true);
    StatusEdit.setReadOnly(true);
    QueueEdit.setReadOnly(true);
    RateBox.setItems(rateItems());
    RateBox.setEditable(false);
    QosBox.setItems({"0 — не более одного раза", "1 — каждая строка, без потерь"});
    QosBox.setEditable(false);
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    RowTimer.onTimer = [this] { RowTimerTimer(); };
    StatusTimer.onTimer = [this] { StatusTimerTimer(); };
    // Closing only hides the window: the timers and the session belong to it and go on working.
    onClose = [this] { hide(); };
}

void TFormMqtt::layOut() {
    int top = 8;
    // Puts a label and its field on one line and moves top down to the next. The lines that hold
    // more than two controls are laid out by hand and must advance top themselves.
    auto row = [&](Control* label, Control& field, int width = kFieldWidth) {
        if (label) add(*label, nullptr, 8, top + 3, kLabelWidth, 15);
        add(field, nullptr, kFieldLeft, top, width, kFieldHeight);
        top += kRowHeight;
    };
    add(EnabledBox, nullptr, 8, top, 300, kFieldHeight);
    top += kRowHeight;
    add(HostLabel, nullptr, 8, top + 3, kLabelWidth, 15);
    add(HostEdit, nullptr, kFieldLeft, top, 238, kFieldHeight);
    add(PortLabel, nullptr, 410, top + 3, 40, 15);
    add(PortEdit, nullptr, 452, top, 58, kFieldHeight);
    top += kRowHeight;
    add(TlsBox, nullptr, 8, top, 300, kFieldHeight);
    top += kRowHeight;
    row(&CaLabel, CaEdit);
    row(&CertLabel, CertEdit);
    row(&KeyLabel, KeyEdit);
    row(&UserLabel, UserEdit);
    add(PasswordLabel, nullptr, 8, top + 3, kLabelWidth, 15);
    add(PasswordEdit, nullptr, kFieldLeft, top, 150, kFieldHeight);
    add(PasswordNote, nullptr, 322, top + 3, 180, 15);
    top += kRowHeight;
    row(&BenchLabel, BenchEdit);
    row(&RateLabel, RateBox);
    row(&QosLabel, QosBox);
    add(StatusLabel, nullptr, 8, top + 3, kLabelWidth, 15);
    add(StatusEdit, nullptr, 8, top + 20, kWidth - 16, kFieldHeight);
    add(QueueEdit, nullptr, 8, top + 20 + kRowHeight, kWidth - 16, kFieldHeight);
    // The two status fields start 20 and 46 below top, and the second ends at 67; the step of 20 +
    // 52 + 4 = 76 leaves 9 above the buttons.
    top += 20 + 2 * kRowHeight + 4;
    add(Button3, nullptr, 8, top, 110, 25);
    // Counted from the right edge: two buttons of 90 with a gap of 8 between them and a margin of
    // 8.
    add(Button1, nullptr, kWidth - 8 - 2 * 90 - 8, top, 90, 25);
    add(Button2, nullptr, kWidth - 8 - 90, top, 90, 25);
}

void TFormMqtt::wire() {
    main_ = ctx_.windows.get<MainWindow>();
    readings_ = ctx_.windows.get<TForm7>();
    alarms_ = ctx_.windows.get<TForm8>();
    outputs_ = ctx_.windows.get<TForm10>();
    formulas_ = ctx_.windows.get<TFormFX>();
    linkSeen_ = ctx_.link.subscribeStatus([this] { linkChanged(); });
}

// The record is not used, as these settings are kept in a file of their own.
void TFormMqtt::create(const SettingsRecord*) {
    FormCreate();
}

// A file that is missing or not ours leaves the defaults; credentials from a file others
// can read are left out, said once.
void TFormMqtt::FormCreate() {
    const DesktopSize size = ctx_.services.desktop.size();
    placeLowCentre(size.width, size.height);
    applyColours(ctx_.state, *this);
    file_ = loadMqttSettings(kMqttSettingsFileName);
    showSettings();
    apply(file_.settings);
    if (file_.credentialsRefused) ctx_.report(credentialsRefusedMessage(kMqttSettingsFileName));
}

void TFormMqtt::declare(Declarations& d) {
    d.command({.name = "MqttClick",
               .menu = "Настройка",
               .menuItem = "Публикация MQTT",
               .glyph = "Publish",
               .run = [this] {
                   // The fields are filled from the settings in force each time, so edits left
                   // unconfirmed at an earlier close are gone.
                   showSettings();
                   show();
               }});
    d.tickStep("tick.done", [this] { tickStep(); });
}

void TFormMqtt::showSettings() {
    const MqttSettings& s = file_.settings;
    EnabledBox.setChecked(s.enabled);
    HostEdit.setText(s.host);
    PortEdit.setText(std::to_string(s.port));
    TlsBox.setChecked(s.tls);
    CaEdit.setText(s.ca);
    CertEdit.setText(s.cert);
    KeyEdit.setText(s.key);
    UserEdit.setText(s.user);
    // The stored password is never put back into a field.
    PasswordEdit.setText("");
    PasswordNote.setCaption(s.password.empty() ? "не задан" : "сохранён");
    BenchEdit.setText(s.bench);
    RateBox.setItemIndex(s.rate);
    QosBox.setItemIndex(s.qos);
    showStatus();
}

MqttSettings TFormMqtt::settingsFromFields() const {
    // Starts from the settings in force, so what the fields leave open keeps its value: an empty
    // host, bench or password means no change.
    MqttSettings s = file_.settings;
    s.enabled = EnabledBox.checked();
    s.host = HostEdit.text().empty() ? s.host : HostEdit.text();
    const auto port = tryStrToInt(PortEdit.text());
    // Throws before anything is stored or applied: 0, 70000 or a text that is no number leaves the
    // running session alone.
    if (!port || *port < 1 || *port > 65535)
        throw ConversionError("Порт «" + PortEdit.text() + "» не от 1 до 65535");
    s.port = *port;
    s.tls = TlsBox.checked();
    s.ca = CaEdit.text();
    s.cert = CertEdit.text();
    s.key = KeyEdit.text();
    s.user = UserEdit.text();
    if (!PasswordEdit.text().empty()) s.password = PasswordEdit.text();
    s.bench = topicLevelOf(BenchEdit.text().empty() ? s.bench : BenchEdit.text());
    // An index below zero, meaning no choice, becomes the first item.
    s.rate = std::max(0, RateBox.itemIndex());
    s.qos = QosBox.itemIndex() == 0 ? 0 : 1;
    return s;
}

void TFormMqtt::Button1Click() {
    // Works on a copy, so a bad port ends the click here with file_ unchanged.
    const MqttSettings s = settingsFromFields();
    file_.settings = s;
    file_.credentialsRefused = false;
    // Publishing follows what the operator chose even when the note of it cannot be kept.
    apply(s);
    // Also empties the password field and brings its note up to date with what is now stored.
    showSettings();
    saveMqttSettings(kMqttSettingsFileName, file_);
}

void TFormMqtt::Button2Click() {
    // A throw from here skips the hiding, so the window stays open with the fields to be
    // corrected.
    Button1Click();
    hide();
}

void TFormMqtt::Button3Click() {
    // Both the stored and the typed password must go, because settingsFromFields prefers the typed
    // one and falls back on the stored. The other fields are then applied and saved as with
    // Button1.
    file_.settings.password.clear();
    PasswordEdit.setText("");
    Button1Click();
}

void TFormMqtt::apply(const MqttSettings& s) {
    // Forgets the failure already shown, so the same one under new settings is reported again.
    boxedFailure_ = BrokerFailure::None;
    publisher_.apply(s);
    // Rows have one source at a time: with the rate of every tick the timer is off and tickStep
    // sends them.
    RowTimer.setEnabled(s.enabled && s.rate != kMqttEveryTick);
    if (s.rate != kMqttEveryTick) RowTimer.setInterval(detailInterval(s.rate));
    // Comes after the publisher's apply, when a session exists to be woken; meta equal to the last
    // one is not queued again.
    if (s.enabled) publisher_.publishMeta(meta());
}

bool TFormMqtt::measuring() const {
    return main_->measureTimer().enabled() || main_->emulateTimer().enabled();
}

void TFormMqtt::tickStep() {
    // The rate is checked here because the tick step is called whatever the settings are.
    if (publisher_.on() && file_.settings.rate == kMqttEveryTick) publishRow();
}

void TFormMqtt::RowTimerTimer() {
    // The timer also runs while nothing is measured; without this check the last values would be
    // sent again as new rows.
    if (publisher_.on() && measuring()) publishRow();
}

void TFormMqtt::publishRow() {
    RowValues row;
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Channels are numbered from 1 here, while the arrays of the state and the row start at 0.
        row.volts[i] = static_cast<double>(ctx_.state.channelVoltsOrZero(k + 1));
        row.readings[i] = ctx_.state.ReadingValue[i];
        // Formula results are held as text; one that does not read as a number goes out as null.
        row.formulas[i] = numberOf(ctx_.state.FormulaValue[i]);
    }
    for (std::size_t i = 0; i < row.outputs.size(); ++i) row.outputs[i] = ctx_.state.OutputOn[i];
    publisher_.publishRow(stampNow(), row);
}

MetaInfo TFormMqtt::meta() const {
    // Reads the texts now in the other windows, so an edit there is picked up at the next status
    // tick without those windows knowing of publishing.
    MetaInfo m;
    m.version = ZEADC_VERSION;
    for (int c = 1; c <= kChannels; ++c) {
        ChannelMeta& ch = m.channels[static_cast<std::size_t>(c - 1)];
        ch.name = std::to_string(c) + "-й канал";
        ch.unit = readings_->UnitText(c).text();
        ch.upperVolts = numberOf(readings_->UpperVolts(c).text());
        ch.lowerVolts = numberOf(readings_->LowerVolts(c).text());
        ch.upperValue = numberOf(readings_->UpperValue(c).text());
        ch.lowerValue = numberOf(readings_->LowerValue(c).text());
        ch.alarmMin = numberOf(alarms_->MinEdit[static_cast<std::size_t>(c - 1)].text());
        ch.alarmMax = numberOf(alarms_->MaxEdit[static_cast<std::size_t>(c - 1)].text());
    }
    for (std::size_t k = 0; k < m.outputs.size(); ++k) {
        m.outputs[k].source = outputs_->SourceBox[k].text();
        m.outputs[k].onLevel = numberOf(outputs_->OnEdit[k].text());
        m.outputs[k].offLevel = numberOf(outputs_->OffEdit[k].text());
    }
    for (std::size_t k = 0; k < m.formulas.size(); ++k)
        m.formulas[k] = formulas_->FormulaEdit[k].text();
    return m;
}

void TFormMqtt::StatusTimerTimer() {
    if (publisher_.on()) {
        // Cheap to call every time: the publisher compares the text with the last one and drops it
        // when nothing changed.
        publisher_.publishMeta(meta());
        if (measuring()) checkBands();
    }
    showStatus();
}

// The alarm window's rule: below MIN unless at or above it, above MAX when over it.
void TFormMqtt::checkBands() {
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double value = static_cast<double>(ctx_.state.channelVoltsOrZero(k + 1));
        // A limit that does not read as a number counts as 0 here, though meta publishes it as
        // null.
        const double min = static_cast<double>(strToFloatDef(alarms_->MinEdit[i].text(), 0));
        const double max = static_cast<double>(strToFloatDef(alarms_->MaxEdit[i].text(), 0));
        AlarmEvent event = AlarmEvent::Normal;
        // Written as a negation so that a NaN counts as below; a plain less-than would let it pass
        // as normal.
        if (!(value >= min)) event = AlarmEvent::Below;
        // Checked last, so above wins when the limits are crossed over: with min 5, max 2 and a
        // value of 3 both tests hold and the event is Above.
        if (value > max) event = AlarmEvent::Above;
        // Shifted by one to keep 0 for a channel not looked at yet: Normal is 1, Below 2, Above 3.
        // This relies on Normal being the first enumerator.
        const int band = 1 + static_cast<int>(event);
        // The new band is stored even when no event follows, so a channel that stays outside its
        // band is reported once and not at every look.
        const int before = std::exchange(band_[i], band);
        // The first look only learns where each channel stands.
        if (before == 0 || before == band) continue;
        publisher_.publishAlarm(alarmJson(isoTime(stampNow()), event, k + 1, value, min, max));
    }
}

void TFormMqtt::linkChanged() {
    const bool lost = ctx_.link.status() == kStatusNoLink;
    // Status changes that neither lose nor restore the link end here. The flag follows the link
    // even while publishing is off, when the publisher discards the event.
    if (lost == linkLost_) return;
    linkLost_ = lost;
    publisher_.publishAlarm(
        alarmJson(isoTime(stampNow()), lost ? AlarmEvent::LinkLost : AlarmEvent::LinkBack));
}

// A failure the operator must mend (name, password, certificates, host name) is shown in
// one box; the rest only on the status line.
void TFormMqtt::showStatus() {
    const PublishStatus s = publisher_.status();
    StatusEdit.setText(connectionText(s));
    QueueEdit.setText(queueText(s));
    const BrokerFailure f = s.session.failure;
    // Once connected, the same failure counts as new if it comes back later.
    if (s.session.connected) boxedFailure_ = BrokerFailure::None;
    const bool boxed = f == BrokerFailure::Auth || f == BrokerFailure::Tls ||
                       f == BrokerFailure::Unresolved || f == BrokerFailure::Files;
    // This runs at every status tick, so the comparison keeps one lasting failure from opening a
    // box each time. Failures of the other kinds in between do not reset it.
    if (boxed && f != boxedFailure_) {
        // Set before the report, so that a status tick arriving while it is shown does not report
        // the same failure again.
        boxedFailure_ = f;
        ctx_.report("Нет связи с брокером: " + s.session.reason);
    }
}

}  // namespace zeadc

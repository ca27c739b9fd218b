/*
 * Lays out the main window and turns clicks, timer ticks and commands into calls on the device
 * link, the chart, the journal and the shell. Timer1 and Timer2 drive the same tick, one for
 * measuring and one for emulation, and the command handlers switch them; Timer3 drives the alarm
 * tick. Field texts and colours live in the shared MeasurementState, which zagr() fills and save()
 * reads back. The constructor makes the controls, declare() offers the commands, wire() then finds
 * the other windows and builds the tool bar, and FormCreate() applies the stored settings.
 */
#include "app/Unit1.h"

#include <algorithm>

#include "alarms/AlarmMonitor.h"
#include "core/StripChart.h"
#include "device/DeviceLink.h"
#include "device/Unit2.h"
#include "journal/EventJournal.h"
#include "platform/Canvas.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "settings/SettingsRecord.h"
#include "settings/Unit3.h"
#include "window/ColourPush.h"
#include "window/Commands.h"

namespace zeadc {

namespace {

constexpr const char* kMonthNames[12] = {"января",   "февраля", "марта",  "апреля",
                                         "мая",      "июня",    "июля",   "августа",
                                         "сентября", "октября", "ноября", "декабря"};
constexpr const char* kWeekdayNames[7] = {"воскресенье", "понедельник", "вторник", "среда",
                                          "четверг",     "пятница",     "суббота"};

constexpr int kToolBarHeight = 57;
constexpr int kLeastWidth = 833;
constexpr int kLeastHeight = 387;
// Between the left group's last tool button and the right group at the least width.
constexpr int kToolBarGroupGap = 15;
constexpr int kStatusBarHeight = 19;
constexpr int kFieldPanelWidth = 145;

}  // namespace

// Month and weekday count from 1, with Sunday as weekday 1: day 5, month 3, weekday 3 gives "5
// марта" and "вторник". The remainder folds values above the range back into the table, but 0
// would give index -1, so callers must pass at least 1.
std::string dateLine(const DateTime& today) {
    return "Сегодня " + std::to_string(today.day) + " " + kMonthNames[(today.month - 1) % 12] +
           " " + std::to_string(today.year) + " года, " + kWeekdayNames[(today.weekday - 1) % 7];
}

// tick_ reads inputs_ through its lambda, and inputs_ is set only in wire(), so no tick may run
// before that. Timer1 and Timer2 start disabled, Timer3 enabled.
TForm1::TForm1(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form1", kMainCaption),
      Timer1(ctx.services.timers, "Timer1", 50, false),
      Timer2(ctx.services.timers, "Timer2", 50, false),
      Timer3(ctx.services.timers, "Timer3", 500, true),
      ctx_(ctx),
      st_(ctx.state),
      port_(ctx.services.port),
      desktop_(ctx.services.desktop),
      clock_(ctx.services.clock),
      tick_(ctx.state, Timer1, Timer2, ctx.tick,
            [this](int channel) { return inputs_->inputOn(channel); }) {
    setSizeLimits(kLeastWidth, kLeastHeight);
    setBounds(0, 0, kLeastWidth, kLeastHeight);
    Font f;
    f.name = "MS Sans Serif";
    f.size = 8;
    setFont(f);
    layOut();
    Timer1.onTimer = [this] { Button2Click(); };
    Timer2.onTimer = [this] { Button2Click(); };
    Timer3.onTimer = [this] { Button4Click(); };
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Panel4.onClick = [this] { Panel4Click(); };
    Panel5.onMouseDown = [this] { Panel5MouseDown(); };
    Panel5.onMouseUp = [this] { Panel5MouseUp(); };
    Panel5.onClick = [this] { Button3Click(); };
}

void TForm1::wire() {
    // Looked up here and not in the constructor, because TForm2 and TForm3 are built after this
    // window.
    comPort_ = ctx_.windows.get<TForm2>();
    // The link state is shown as it changes, not only when the mouse brings a new hint.
    linkStatusShown_ = ctx_.link.subscribeStatus([this] { showLinkStatus(); });
    linkAlarmShown_ = ctx_.journal.subscribeLinkAlarm([this] { showLinkAlarm(); });
    inputs_ = ctx_.windows.get<TForm3>();
    // This is the canvas the chart draws on, which is why chart drawing is followed by
    // Image1.invalidate().
    Image1.setCanvas(&ctx_.services.canvas);
    // The tool bar shows the commands every window declared.
    layOutToolBar();
}

void TForm1::declare(Declarations& d) {
    d.tickStep("tick.chart", [this] {
        ctx_.chart.step(chartW_, chartH_);
        Image1.invalidate();
    });
    d.command({.name = "N2Click",
               .menu = "Измерения",
               .menuItem = "Старт",
               .toolHint = "Старт",
               .trayItem = "Старт",
               .glyph = "Start",
               .run = [this] { N2Click(); }});
    d.command({.name = "N3Click",
               .menu = "Измерения",
               .menuItem = "Стоп",
               .toolHint = "Стоп",
               .trayItem = "Стоп",
               .glyph = "Stop",
               .run = [this] { N3Click(); }});
    d.command({.name = "N11Click",
               .menu = "Измерения",
               .menuItem = "Выход",
               .toolHint = "Выход",
               .trayItem = "Выход",
               .glyph = "Exit",
               .run = [this] { N11Click(); }});
    d.command({.name = "N23Click",
               .menu = "Настройка",
               .menuItem = "Эмуляция",
               .toolHint = "Эмуляция ( вкл / выкл )",
               .glyph = "Emulation",
               .run = [this] { N23Click(); }});
    d.command({.name = "N7Click",
               .menu = "Индикаторы",
               .menuItem = "Свернуть окно",
               .toolHint = "Свернуть в трей",
               .glyph = "Tray",
               .run = [this] { N7Click(); }});
    d.command({.name = "N17Click",
               .menu = "Помощь",
               .menuItem = "Справка",
               .toolHint = "Справка",
               .glyph = "Help",
               .run = [this] { N17Click(); }});
    d.command({.name = "razvern", .trayItem = "Развернуть", .glyph = "Restore", .run = [this] {
                   razvern();
               }});
}

void TForm1::colourUses(ColourUses& uses) {
    uses.push_back(backOfWindow());
    for (int k = 1; k <= kChannels; ++k) {
        Edit& value = st_.ChannelEdit[static_cast<std::size_t>(k - 1)];
        uses.push_back(channelFont(k, value));
        uses.push_back(backOf(value));
    }
}

// A field whose text is not a number is saved as the fallback given here, for instance a poll
// interval of "abc" as 10. Colours go out as 32-bit integers, and zagr() casts them back.
void TForm1::save(SettingsRecord& r) const {
    r.PlotStep = strToIntDef(st_.PlotStepEdit.text(), 1);
    r.PollInterval = strToIntDef(st_.PollIntervalEdit.text(), 10);
    r.GridLineCount = strToIntDef(st_.GridLinesEdit.text(), 10);
    r.FullScaleVolts = strToIntDef(st_.FullScaleEdit.text(), 10);
    for (std::size_t k = 0; k < kChannels; ++k)
        r.ChannelColor[k] = static_cast<std::int32_t>(st_.ChannelColor[k]);
    r.GridColor = static_cast<std::int32_t>(st_.GridColor);
    r.BackColor = static_cast<std::int32_t>(st_.BackColor);
    r.RecordingOn = RecordingOn() ? 1 : 0;
}

// The name is looked up at the moment of the click, so buttons made in the constructor can be tied
// to commands that are assembled later.
void TForm1::runCommand(std::string_view command) const {
    ctx_.commands.handler(command)();
}

void TForm1::layOut() {
    add(Panel1, nullptr, 0, 0, width(), kToolBarHeight).setAlign(Align::Top);
    add(StatusBar1, nullptr, 0, 0, width(), kStatusBarHeight).setAlign(Align::Bottom);
    // Of the nine panels, this window writes 0 with the hint, 1 with the link state and 8 with the
    // date.
    StatusBar1.setPanelWidths({200, 200, 50, 50, 50, 50, 50, 50, 50});
    add(Panel2, nullptr, 0, 0, kFieldPanelWidth, 0).setAlign(Align::Right);
    layOutFieldPanel();
    add(Panel3, nullptr, 0, 0, 0, 0).setAlign(Align::Client);
    Panel3.setBevelOuter(Bevel::Lowered);
    add(Image1, &Panel3, 0, 0, 0, 0);
    add(Label6, &Panel3, 0, 0, 0, 24);
    Label6.setHint("Линейка времени: 1 деление = 5 пикс");
    Label6.setTransparent(true);
    // Hidden buttons that code clicks to run a handler.
    for (Button* b : {&Button1, &Button2, &Button3, &Button4}) {
        add(*b, &Panel3, 0, 0, 75, 25);
        b->setVisible(false);
    }
    Button3.setHint("Перерисовка экрана");
    layOutLinkAlarmMark();
}

// Needs the assembled command set, so it is called from wire(). The left group is placed from the
// left edge in steps of 48 pixels, the last three buttons by their distance from the right edge.
// With 17 buttons, the 14th stands at 8 + 48 * 13 = 632, and the right group has margins 104, 56
// and 8.
void TForm1::layOutToolBar() {
    const auto& order = ctx_.commands.toolBar();
    const int count = static_cast<int>(order.size());
    for (int i = 0; i < count; ++i) {
        const CommandDeclaration& command = *order[static_cast<std::size_t>(i)];
        auto button = std::make_unique<Button>("BitBtn" + std::to_string(i + 1), std::string{},
                                               ControlKind::SpeedButton);
        button->setHint(command.toolHint);
        button->setGlyph(command.glyph);
        const int fromRight = count - i;  // 3, 2, 1 for the right-hand group
        if (fromRight <= kToolBarRightButtons) {
            add(*button, &Panel1, 0, 8, 41, 41);
            button->setRightMargin(8 + (fromRight - 1) * 48);
        } else {
            add(*button, &Panel1, 8 + 48 * i, 8, 41, 41);
        }
        // Holds a reference into the command set, so the set must not be replaced once the tool
        // bar exists.
        button->onClick = [this, &command] { runCommand(command.name); };
        ToolButtons.push_back(std::move(button));
    }
    // The least width keeps the two groups apart by the gap the seventeen buttons leave at
    // 833 pixels; a button more widens it, so that none covers another.
    const int left = std::max(0, count - kToolBarRightButtons);
    const int leftEnd = left > 0 ? 8 + 48 * (left - 1) + 41 : 0;
    const int rightGroup = 8 + 48 * (kToolBarRightButtons - 1) + 41;
    // With 17 buttons the left group ends at 673, and 673 + 15 + 145 = 833. With 18 it ends at 721
    // and the least width becomes 881. Fewer buttons leave it at kLeastWidth.
    setSizeLimits(std::max(kLeastWidth, leftEnd + kToolBarGroupGap + rightGroup), kLeastHeight);
}

// The edits belong to MeasurementState and are only placed here, so the state must outlive this
// window. The channel rows are 24 pixels apart, from y 8 down to y 104.
void TForm1::layOutFieldPanel() {
    static const char* const toggleHints[kChannels] = {
        "Вкл/Выкл 1-й индикатор", "Вкл/Выкл 2-й индикатор", "Вкл/Выкл 3-й индикатор",
        "Вкл/Выкл 4-й индикатор", "Вкл/Выкл 5-й индикатор"};
    for (int k = 0; k < kChannels; ++k) {
        const int y = 8 + 24 * k;
        add(ExtremeLabel[static_cast<std::size_t>(k)], &Panel2, 10, y, 60, 22);
        Button& toggle = IndicatorToggle[static_cast<std::size_t>(k)];
        add(toggle, &Panel2, 75, y, 22, 22);
        toggle.setHint(toggleHints[k]);
        toggle.setGlyph("Channel" + std::to_string(k + 1));
        toggle.onClick = [this, k] { runCommand(indicatorCommand(k + 1)); };
        Edit& value = st_.ChannelEdit[static_cast<std::size_t>(k)];
        add(value, &Panel2, 105, y, 37, 21);
        Font bold = value.font();
        bold.bold = true;
        value.setFont(bold);
    }
    setUpExtremeIndicators(
        {&ExtremeLabel[0], &ExtremeLabel[1], &ExtremeLabel[2], &ExtremeLabel[3], &ExtremeLabel[4]});
    // The two arrays are paired by index and must keep the same order. The rows lie at 130, 152,
    // 174 and 196, so the last edit ends at 217, above the switch at 222.
    Label* labels[] = {&Label7, &Label8, &Label9, &Label10};
    Edit* edits[] = {&st_.PlotStepEdit, &st_.PollIntervalEdit, &st_.GridLinesEdit,
                     &st_.FullScaleEdit};
    for (int i = 0; i < 4; ++i) {
        const int y = 130 + 22 * i;
        add(*labels[i], &Panel2, 6, y + 3, 96, 13);
        add(*edits[i], &Panel2, 105, y, 37, 21);
    }
    add(Label11, &Panel2, 6, 224, 96, 13);
    add(Panel4, &Panel2, 105, 222, 33, 17);
    Panel4.setHint("Запись файла детализации вкл./откл.");
    add(Label12, &Panel2, 6, 246, 96, 13);
    add(Panel5, &Panel2, 105, 244, 33, 17);
    Panel5.setHint("Очистка экрана");
    // For Panel4 the bevel is the state itself, and raised means off: starting it lowered would
    // start with recording on.
    for (Panel* p : {&Panel4, &Panel5}) {
        p->setBorderSingle(true);
        p->setBevelOuter(Bevel::Raised);
    }
}

// Large white capitals on red over the chart's top left corner, under the time ruler, seen
// across the room; shown only while the converter is silent for longer than the alarm
// window allows.
void TForm1::layOutLinkAlarmMark() {
    // Starts at 28 because the time ruler takes the top 24 pixels.
    add(LinkAlarmMark, &Panel3, 8, 28, 260, 50);
    Font font;
    font.name = "Arial";
    font.size = 0;
    font.pixelHeight = 36;
    font.bold = true;
    font.color = kLinkAlarmMarkText;
    LinkAlarmMark.setFont(font);
    LinkAlarmMark.setColor(kLinkAlarmMarkBack);
    LinkAlarmMark.setTransparent(false);
    LinkAlarmMark.setCentred(true);
    LinkAlarmMark.setHint("Нет ответа АЦП дольше, чем задано в окне «Настройка сигнализации»");
    LinkAlarmMark.setVisible(false);
}

// The default colours go in before zagr(), so a start without stored settings still has a full
// set. applyColours() and the chart's background come after both, once the colours are settled.
// The closing RunEnd steps are the ones N3Click also ends with.
void TForm1::FormCreate(const SettingsRecord* stored) {
    const DesktopSize d = desktop_.size();
    // The frame spans the desktop's width.
    placeBy([this, d] { setBounds(0, 0, d.width - frame().left - frame().right, 387); });
    // Sized to the desktop and not to the panel, so it covers the panel at any window size up to
    // the full desktop.
    Image1.setBounds(0, 0, d.width, d.height);
    st_.RawCount = {};
    st_.LastCount = 0;
    st_.PollIndex = 0;
    st_.PlotX = 0;
    st_.setDefaultColors();
    if (stored) zagr(*stored);
    applyColours(st_, *this);
    ctx_.chart.fillBackground();
    Image1.invalidate();
    ctx_.tick.run(TickPhase::RunEnd);
}

// Sets the texts, colours and switch but neither applies the colours nor redraws; FormCreate does
// that afterwards. Recording is on only for exactly 1, so 2 or -1 gives off.
void TForm1::zagr(const SettingsRecord& r) {
    st_.PlotStepEdit.setText(intToStr(r.PlotStep));
    st_.PollIntervalEdit.setText(intToStr(r.PollInterval));
    st_.GridLinesEdit.setText(intToStr(r.GridLineCount));
    st_.FullScaleEdit.setText(intToStr(r.FullScaleVolts));
    for (int k = 0; k < kChannels; ++k)
        st_.ChannelColor[static_cast<std::size_t>(k)] =
            static_cast<Color>(r.ChannelColor[static_cast<std::size_t>(k)]);
    st_.GridColor = static_cast<Color>(r.GridColor);
    st_.BackColor = static_cast<Color>(r.BackColor);
    Panel4.setBevelOuter(r.RecordingOn == 1 ? Bevel::Lowered : Bevel::Raised);
}

// --- device link ---------------------------------------------------------------

void TForm1::Button1Click() {
    ctx_.link.Button1Click();
}

void TForm1::klu4i() {
    ctx_.link.klu4i();
}

// --- ticks ---------------------------------------------------------------------

void TForm1::Button2Click() {
    tick_.run();
}

void TForm1::Button3Click() {
    ctx_.chart.Button3Click(chartW_, chartH_);
    Image1.invalidate();
}

void TForm1::Button4Click() {
    // Comes from Timer3, which is enabled from the start, so this tick does not wait for a
    // measurement or an emulation to begin.
    runAlarmTick(ctx_.tick, st_, Timer1, Timer2);
}

// --- commands ------------------------------------------------------------------

void TForm1::N2Click() {
    st_.PollIndex = 0;
    // The port is tested again after its window was shown. If it is still closed, or
    // FormulasChecked is not 1, nothing starts and nothing is journalled.
    if (!port_.isOpen()) COM1Click();
    if (port_.isOpen() && st_.FormulasChecked == 1) {
        // Read before Timer2 goes off, so the end of emulation is journalled only when it was
        // running. The link is started before the timers change; if that throws, they stay as they
        // were.
        const bool emulating = Timer2.enabled();
        Button1Click();
        Timer1.setEnabled(true);
        Timer2.setEnabled(false);
        if (emulating) ctx_.journal.note(events::emulation(clock_.now(), false));
        ctx_.journal.note(events::start(clock_.now(), port_.port()));
    }
}

void TForm1::N3Click() {
    // Taken before the timers go off. A second Stop therefore adds no journal entry, though it
    // still runs the RunEnd steps.
    const bool running = Timer1.enabled() || Timer2.enabled();
    st_.PollIndex = 11;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    if (running) ctx_.journal.note(events::stop(clock_.now()));
    ctx_.tick.run(TickPhase::RunEnd);
}

void TForm1::N23Click() {
    // The old states are kept so that only real changes are journalled. From a running measurement
    // with FormulasChecked at 1, Timer1 goes off and Timer2 on, giving a stop entry and then an
    // emulation entry. Pressed again, Timer2 goes off with an emulation entry alone, and the
    // EmulationEnd steps run.
    const bool measured = Timer1.enabled();
    const bool emulated = Timer2.enabled();
    Timer2.setEnabled(!Timer2.enabled() && st_.FormulasChecked == 1);
    Timer1.setEnabled(false);
    if (measured) ctx_.journal.note(events::stop(clock_.now()));
    if (emulated != Timer2.enabled())
        ctx_.journal.note(events::emulation(clock_.now(), Timer2.enabled()));
    ctx_.link.setStatus(kStatusEmulation);
    if (!Timer1.enabled() && !Timer2.enabled()) ctx_.tick.run(TickPhase::EmulationEnd);
}

void TForm1::N11Click() {
    // The settings first: when they cannot be written, or the operator cancels, the exit
    // stops there and the program goes on as it was, the port open and measuring.
    ctx_.sohr();
    // allOff() runs while the port is still open, so it has to come before close(). An error other
    // than LineLost leaves here with the port open and the program running.
    if (port_.isOpen()) {
        try {
            ctx_.link.allOff();
        } catch (const LineLost&) {
            // The device went away as the exit began: nothing reaches it any more, and the
            // line reports the loss itself. The exit goes on.
        }
        ctx_.journal.note(events::portClosed(clock_.now(), port_.port(), ""));
    }
    port_.close();
    ctx_.services.shell.quit();
}

void TForm1::COM1Click() {
    comPort_->show();
}

void TForm1::N7Click() {
    Ic(1);
    // Minimised instead (no tray on this desktop), the window stays reachable.
    if (!trayIsMinimize_) hide();
}

void TForm1::razvern() {
    // show() undoes the hide() of N7Click and restore() undoes the minimising, so one path serves
    // both ways of putting the window away.
    Ic(2);
    show();
    ctx_.services.shell.restore();
}

void TForm1::Ic(int type) {
    ShellView& shell = ctx_.services.shell;
    if (type == 1) {
        // Without a tray the window would be stranded hidden: minimise instead.
        trayIsMinimize_ = !shell.showTrayIcon(true);
        // Set even when the window was only minimised, so inTray() tells that it was put away, not
        // that an icon exists.
        inTray_ = true;
        if (trayIsMinimize_) shell.minimize();
    } else if (type == 2) {
        // The flag is tested before it is cleared below: after a plain minimise there is no icon
        // to take away.
        if (!trayIsMinimize_) shell.showTrayIcon(false);
        inTray_ = false;
        trayIsMinimize_ = false;
    }
}

void TForm1::TrayCallback(int mouseMessage) {
    ShellView& shell = ctx_.services.shell;
    const auto [x, y] = shell.cursorPos();
    if (mouseMessage == kTrayLeftButtonUp || mouseMessage == kTrayLeftDoubleClick) {
        razvern();
    } else if (mouseMessage == kTrayRightButtonUp) {
        // On Windows, a tray menu opened by a program that is not in the foreground does not close
        // when the user clicks elsewhere, so this comes before the menu.
        shell.bringToFront();
        shell.popupTrayMenu(x, y);
    }
}

void TForm1::N17Click() {
    ctx_.services.shell.openHelp(kHelpFile);
}

// --- status bar and switches ---------------------------------------------------

void TForm1::ApplicationEvents1Hint(const std::string& hint) {
    // Once takeHints() has set a receiver, hints go there alone, and the hint and date panels are
    // no longer refreshed from here.
    if (hintReceiver_) return hintReceiver_(hint);
    const DateTime today = clock_.now();
    StatusBar1.setPanelText(0, hint);
    showLinkStatus();
    // The date is renewed only with a hint, so after midnight the old one stays until the next
    // hint arrives.
    StatusBar1.setPanelText(8, dateLine(today));
}

void TForm1::showLinkStatus() {
    StatusBar1.setPanelText(1, "Состояние: " + ctx_.link.status());
}

void TForm1::Panel4Click() {
    // Flipped first, so that RecordingOn() gives the journal entry the new state.
    Panel4.setBevelOuter(Panel4.bevelOuter() == Bevel::Lowered ? Bevel::Raised : Bevel::Lowered);
    ctx_.journal.note(events::recording(clock_.now(), RecordingOn()));
}

void TForm1::showLinkAlarm() {
    // The state is taken from the journal and not kept here, so a repeated call does no harm.
    LinkAlarmMark.setVisible(ctx_.journal.linkAlarm());
}

void TForm1::Panel5MouseDown() {
    // This is only the pressed look; the redraw comes from Panel5.onClick.
    Panel5.setBevelOuter(Bevel::Lowered);
}
void TForm1::Panel5MouseUp() {
    Panel5.setBevelOuter(Bevel::Raised);
}

}  // namespace zeadc

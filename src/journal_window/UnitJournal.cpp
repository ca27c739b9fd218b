/*
 * Shows one day's journal events, newest first, through a kind filter and a channel filter.
 * Choosing a day goes through dayChosen, which loads an earlier day's file if needed, and on to
 * refilter, which rebuilds the whole list. New events take the shorter path through eventsAdded,
 * which puts them on top and relies on the count and day that refilter left in todaySeen_ and
 * todayShown_. days_ must stay in step with DayBox, one place behind it, since item 0 is today.
 */
#include "journal_window/UnitJournal.h"

#include <algorithm>
#include <filesystem>

#include "journal/EventJournal.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Services.h"
#include "window/ColourPush.h"
#include "window/Declarations.h"

namespace zeadc {

namespace {

constexpr int kStatusBarHeight = 19;

struct KindChoice {
    const char* caption;
    std::optional<EventGroup> group;
};
// KindBox is filled in this order and passes() looks the group up by item index, so the two cannot
// drift apart. An empty group lets every kind through.
const KindChoice kKinds[] = {
    {"Все события", std::nullopt},     {"Сигнализация", EventGroup::Alarms},
    {"Выходы", EventGroup::Outputs},   {"Связь и порт", EventGroup::Link},
    {"Команды", EventGroup::Commands}, {"Ошибки записи", EventGroup::Errors},
};

std::string shownLine(const JournalEvent& e) {
    return formatDateTime("hh:nn:ss", e.time) + "  " + e.text;
}

}  // namespace

// A folder that cannot be opened gives an empty list, since its error goes into the error code.
// Entries whose names give no date are skipped.
std::vector<DateTime> journalDays(const std::string& folder) {
    std::vector<DateTime> days;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (const auto day = dateOfJournalFile(entry.path().filename().string()))
            days.push_back(*day);
    std::sort(days.begin(), days.end(),
              [](const DateTime& a, const DateTime& b) { return msOf(a) > msOf(b); });
    return days;
}

TFormJournal::TFormJournal(WindowContext& ctx)
    : FormWindow(ctx.windows, "FormJournal", "Журнал событий"), ctx_(ctx) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    std::vector<std::string> kinds;
    for (const KindChoice& k : kKinds) kinds.emplace_back(k.caption);
    KindBox.setItems(kinds);
    KindBox.setItemIndex(0);
    ChannelBox.setItems({"Все каналы", "Канал 1", "Канал 2", "Канал 3", "Канал 4", "Канал 5"});
    ChannelBox.setItemIndex(0);
    for (ComboBox* box : {&DayBox, &KindBox, &ChannelBox}) box->setEditable(false);
    DayBox.onChange = [this] { dayChosen(); };
    KindBox.onChange = [this] { refilter(); };
    ChannelBox.onChange = [this] { refilter(); };
    Button1.onClick = [this] { Button1Click(); };
    onClose = [this] { hide(); };
}

void TFormJournal::layOut() {
    add(StatusBar1, nullptr, 0, 0, kWidth, kStatusBarHeight).setAlign(Align::Bottom);
    StatusBar1.setPanelWidths({kWidth});
    add(Label1, nullptr, 8, 12, 30, 13);
    add(DayBox, nullptr, 40, 8, 110, 21);
    add(Label2, nullptr, 164, 12, 48, 13);
    add(KindBox, nullptr, 214, 8, 140, 21);
    add(Label3, nullptr, 368, 12, 36, 13);
    add(ChannelBox, nullptr, 406, 8, 110, 21);
    add(Button1, nullptr, kWidth - 8 - 75, 6, 75, 25);
    // The list is 440 - 19 - 38 - 6 = 377 high, so it ends at 415, 6 above the status bar.
    add(Memo1, nullptr, 8, 38, kWidth - 16, kHeight - kStatusBarHeight - 38 - 6);
    Font mono;
    mono.name = "Courier New";
    mono.size = 0;
    mono.pixelHeight = 13;
    Memo1.setFont(mono);
    Memo1.setHint("События дня, новые сверху");
    DayBox.setHint("Сегодня или день из файлов журнала в рабочей папке");
}

void TFormJournal::wire() {
    added_ = ctx_.journal.subscribeEvents([this] { eventsAdded(); });
}

void TFormJournal::declare(Declarations& d) {
    d.command({.name = "JournalClick",
               .menu = "Измерения",
               .menuItem = "Журнал событий",
               .toolHint = "Журнал событий",
               .glyph = "Journal",
               .run = [this] { showJournal(); }});
    // Twice a second: a file that cannot be appended to is said in a box, which counts each
    // new batch of events it holds back.
    d.tickStep("alarmTick.done", [this] { reportWriteErrors(); });
}

void TFormJournal::reportWriteErrors() {
    for (const std::string& message : ctx_.journal.takeErrors()) ctx_.report(message);
}

void TFormJournal::colourUses(ColourUses& uses) {
    uses.push_back(backOfWindow());
}

void TFormJournal::FormCreate() {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(ctx_.state, *this);
    fillDays();
}

// The day is loaded again even if the choice did not change, because eventsAdded takes nothing in
// while the window is hidden.
void TFormJournal::showJournal() {
    fillDays();
    dayChosen();
    show();
}

void TFormJournal::fillDays() {
    const DateTime today = ctx_.journal.now();
    days_.clear();
    std::vector<std::string> items{"Сегодня"};
    for (const DateTime& d : journalDays()) {
        // Item 0 already stands for today, so today's own file is not listed twice.
        if (d.year == today.year && d.month == today.month && d.day == today.day) continue;
        days_.push_back(d);
        items.push_back(formatDateTime("dd.mm.yy", d));
    }
    const std::string chosen = DayBox.text();
    // The handler is off while the items change, so dayChosen cannot run on a half-made list.
    DayBox.onChange = nullptr;
    DayBox.setItems(items);
    // The choice is kept by caption, as its index may move: when one newer day joins the list,
    // item 2 becomes item 3. A day no longer listed falls back to item 0, today.
    const auto again = std::find(items.begin(), items.end(), chosen);
    DayBox.setItemIndex(again == items.end() ? 0 : static_cast<int>(again - items.begin()));
    DayBox.onChange = [this] { dayChosen(); };
}

void TFormJournal::dayChosen() {
    // Cleared first, so a file that cannot be read leaves an empty list and not the previous day's
    // events.
    dayEvents_.clear();
    if (!showingToday()) {
        const DateTime& day = days_.at(static_cast<std::size_t>(DayBox.itemIndex() - 1));
        const std::string name = journalFileName(day);
        try {
            dayEvents_ = parseJournalFile(readWholeFile(name), day);
        } catch (const FileError& e) {
            ctx_.report(e.what());
        }
    }
    refilter();
}

// No selection (-1) counts as item 0, which filters nothing. Other channel items have the
// channel's number as their index, so item 3 keeps only events of channel 3.
bool TFormJournal::passes(const JournalEvent& e) const {
    const int kind = std::max(0, KindBox.itemIndex());
    const auto& group = kKinds[static_cast<std::size_t>(kind)].group;
    if (group && groupOf(e.kind) != *group) return false;
    const int channel = std::max(0, ChannelBox.itemIndex());
    return channel == 0 || e.channel == channel;
}

void TFormJournal::refilter() {
    const std::vector<JournalEvent>& events = showingToday() ? ctx_.journal.today() : dayEvents_;
    std::vector<std::string> lines;
    matching_ = 0;
    // The loop goes on after the list is full, so matching_ counts every match: with 2500 of them,
    // 2000 are shown and 2500 counted.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (!passes(*e)) continue;
        ++matching_;
        if (lines.size() < kShownLines) lines.push_back(shownLine(*e));
    }
    // Today's marks are set even when another day is shown.
    todaySeen_ = ctx_.journal.today().size();
    todayShown_ = todaySeen_ > 0 ? ctx_.journal.today().front().time : ctx_.journal.now();
    Memo1.setLines(std::move(lines));
    showCount();
}

void TFormJournal::eventsAdded() {
    const std::vector<JournalEvent>& today = ctx_.journal.today();
    // Hidden, or showing another day: taken in when it is shown again.
    if (!visible() || !showingToday()) return;
    // A new day began: its list may be as long as the old one was already.
    const DateTime& first = today.front().time;
    // The count alone would miss a new day: after 40 old events, a new list of 45 would have only
    // its last 5 taken in.
    if (first.year != todayShown_.year || first.month != todayShown_.month ||
        first.day != todayShown_.day || today.size() < todaySeen_)
        return refilter();
    std::vector<std::string> lines = Memo1.lines();
    // Filtered events are counted as seen too, so they are not looked at again. Going from old to
    // new and inserting at the front leaves the newest on top.
    for (; todaySeen_ < today.size(); ++todaySeen_) {
        const JournalEvent& e = today[todaySeen_];
        if (!passes(e)) continue;
        ++matching_;
        lines.insert(lines.begin(), shownLine(e));
    }
    // The oldest lines fall off the bottom, while matching_ still counts them.
    if (lines.size() > kShownLines) lines.resize(kShownLines);
    Memo1.setLines(std::move(lines));
    showCount();
}

void TFormJournal::showCount() {
    std::string text = "Событий: " + std::to_string(matching_);
    if (matching_ > Memo1.lines().size())
        text += ", показаны последние " + std::to_string(Memo1.lines().size());
    StatusBar1.setPanelText(0, text);
}

}  // namespace zeadc

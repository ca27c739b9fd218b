#pragma once

// TFormJournal, "Журнал событий": the day's events newest first, filtered by kind and by channel,
// and any earlier day's journal picked from the list of the working folder's files.
// Today's list follows the journal as events come, while the window is shown.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "journal/JournalEvent.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Observers.h"
#include "window/Window.h"

namespace zeadc {

class EventJournal;

// The journal files of the folder, newest day first, their dates.
std::vector<DateTime> journalDays(const std::string& folder = ".");

class TFormJournal : public FormWindow {
  public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 440;
    // The newest lines shown; the status bar says how many there are in all.
    static constexpr std::size_t kShownLines = 2000;

    explicit TFormJournal(WindowContext& ctx);

    // Window.
    void declare(Declarations& d) override;
    void wire() override;
    void create(const SettingsRecord*) override { FormCreate(); }
    void colourUses(ColourUses& uses) override;

    void FormCreate();
    // The command: the list of days read afresh, today's events shown.
    void showJournal();
    void Button1Click() { hide(); }  // "ОК"
    // The journal file's failures since the last tick, in the error box.
    void reportWriteErrors();

    Label Label1{"Label1", "День"};
    ComboBox DayBox{"ComboBox1"};
    Label Label2{"Label2", "События"};
    ComboBox KindBox{"ComboBox2"};
    Label Label3{"Label3", "Канал"};
    ComboBox ChannelBox{"ComboBox3"};
    Button Button1{"Button1", "ОК"};
    Memo Memo1{"Memo1"};
    StatusBar StatusBar1{"StatusBar1"};

  private:
    void layOut();
    void fillDays();
    // The chosen day's events read again (today's from the journal, others from their file).
    void dayChosen();
    // The events shown again through the filters.
    void refilter();
    // Today's new events, one by one, at the top.
    void eventsAdded();
    bool passes(const JournalEvent& e) const;
    bool showingToday() const { return DayBox.itemIndex() <= 0; }
    void showCount();

    WindowContext& ctx_;
    Subscription added_;
    std::vector<DateTime> days_;           // of DayBox's items after "Сегодня"
    std::vector<JournalEvent> dayEvents_;  // an earlier day's, read from its file
    std::size_t todaySeen_ = 0;            // today's events taken in so far
    DateTime todayShown_{};                // the day of today's list as last shown
    std::size_t matching_ = 0;
};

}  // namespace zeadc

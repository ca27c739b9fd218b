// The event journal as the whole program feeds it: the commands, the port, the alarm tick's
// bands, outputs and link alarm, and a settings write that fails.

#include <filesystem>

#include "AppFixture.h"
#include "alarms/LinkAlarm.h"
#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "detail_log/DetailFile.h"
#include "device/Unit2.h"
#include "journal_window/UnitJournal.h"
#include "outputs/Unit10.h"
#include "platform/Files.h"

namespace zeadc::test {
namespace {

// Works the whole program through its windows' handlers, the fixture's port and the alarm tick,
// then compares what the journal holds for the day, and in places the files on disk. A test calls
// start() first, since kinds() and texts() read the journal of the project it creates. Time has
// two sources moved separately: the scheduler fires the timers, the clock stamps the events. Tests
// that measure silence or duration therefore go through alarmTick(), which moves both. A reference
// from start() is good until project.reset().
class JournalWiring : public AppFixture {
  protected:
    std::vector<EventKind> kinds() const {
        std::vector<EventKind> out;
        for (const JournalEvent& e : project->journal.today()) out.push_back(e.kind);
        return out;
    }
    // Narrows the day to one group, so that a test can compare a whole list without the start,
    // stop and recording events around it. The order stays that of the journal.
    std::vector<std::string> texts(EventGroup group) const {
        std::vector<std::string> out;
        for (const JournalEvent& e : project->journal.today())
            if (groupOf(e.kind) == group) out.push_back(e.text);
        return out;
    }
    // Item 6 of the speed list is 9600, as the text of the opening event shows.
    void openPort(Project1& p) {
        p.window<TForm2>().ComboBox1.setText("ttyUSB0");
        p.window<TForm2>().ComboBox2.setItemIndex(6);
        run([&] { p.window<TForm2>().Button2Click(); });
    }
    // One alarm tick, the clock half a second on.
    void alarmTick() {
        // The clock goes first, so the tick sees the new time: two calls in a row end one full
        // second later. The carry stops at the seconds, so a test has to stay inside the minute it
        // starts in.
        DateTime t = clock.now();
        t.millisecond += 500;
        if (t.millisecond >= 1000) t.millisecond -= 1000, ++t.second;
        clock.set(t);
        scheduler.advance(500);
    }
    // Measuring with a reply in, then the adapter pulled: measuring stops, and the port is
    // tried again.
    void loseThePortWhileMeasuring(Project1& p) {
        // The tick after the reply matters: the silence is counted from the tick that finds the
        // reply, not from its arrival. The port is closed and its error set before onLineError, so
        // that the tries to reopen it fail until a test clears openError.
        run([&] { p.window<TForm1>().N2Click(); });
        port.arrive(std::string("\x01\x02", 2));
        alarmTick();
        port.close();
        port.openError = "Попытка открыть несуществующий COM-порт";
        run([&] { port.onLineError("Связь с портом потеряна"); });
    }
    // Counts the high tone alone, because the link alarm sounds a high and a low one together; one
    // sounding gives 1, not 2.
    int linkTones() const {
        int n = 0;
        for (const Tone& t : speaker.tones) n += t.hz == LinkAlarm::kHighToneHz;
        return n;
    }
};

// Measuring and emulation exclude each other, so one press may note two events: the end of what
// ran, then the start of what was asked for. A press that changes nothing notes nothing.
TEST_F(JournalWiring, CommandsAndThePortAreNotedInTheOrderTheyHappen) {
    Project1& p = start();
    openPort(p);
    run([&] { p.window<TForm1>().N2Click(); });   // Старт
    run([&] { p.window<TForm1>().N3Click(); });   // Стоп
    run([&] { p.window<TForm1>().N3Click(); });   // Стоп again: nothing ran, nothing noted
    run([&] { p.window<TForm1>().N23Click(); });  // Эмуляция on
    run([&] { p.window<TForm1>().N2Click(); });   // Старт ends the emulation
    run([&] { p.window<TForm1>().N23Click(); });  // Эмуляция on, measuring stopped
    run([&] { p.window<TForm1>().N23Click(); });  // Эмуляция off
    run([&] { p.window<TForm1>().Panel4Click(); });
    run([&] { p.window<TForm1>().Panel4Click(); });
    run([&] { p.window<TForm2>().Button1Click(); });  // the port switched off
    // Thirteen events: the program's start and twelve from the eleven actions above. The second
    // "Стоп" gives none, while "Старт" during emulation and "Эмуляция" during measuring give two
    // each.
    EXPECT_EQ(kinds(), (std::vector<EventKind>{
                           EventKind::ProgramStarted, EventKind::PortOpened, EventKind::Start,
                           EventKind::Stop, EventKind::EmulationOn, EventKind::EmulationOff,
                           EventKind::Start, EventKind::Stop, EventKind::EmulationOn,
                           EventKind::EmulationOff, EventKind::RecordingOn, EventKind::RecordingOff,
                           EventKind::PortClosed}));
    EXPECT_EQ(
        texts(EventGroup::Link),
        (std::vector<std::string>{"Порт ttyUSB0 открыт, скорость 9600", "Порт ttyUSB0 закрыт"}));
    // Index 2 is the first "Старт", after the program's start and the port's opening.
    EXPECT_EQ(project->journal.today()[2].text, "Старт: измерение, порт ttyUSB0");
}

TEST_F(JournalWiring, TheExitAndTheNextStartCloseTheRun) {
    Project1& p = start();
    // Ends the program, which writes its closing line. From here p refers to a destroyed object,
    // so the rest goes through project, which start() fills again.
    project.reset();
    // A run that was killed: no end in its journal, found at the next start.
    const std::string day = journalFileName(clock.now());
    const std::string closed = readWholeFile(day);
    EXPECT_TRUE(closed.ends_with(utf8ToCp1251("Программа завершена\r\n")));
    // With a line after the closing one, the day no longer ends in "Программа завершена". The next
    // start takes this for a run that was cut off and notes that before its own start. The added
    // line keeps the file's encoding and line ends.
    writeFileAtomic(day, closed + utf8ToCp1251("12:00:00 Стоп\r\n"));
    start();
    EXPECT_EQ(kinds().back(), EventKind::ProgramStarted);
    EXPECT_EQ(kinds()[kinds().size() - 2], EventKind::EndedWithoutClosing);
    (void)p;
}

// Index 1 of the band edits is channel 2, and item 2 of the output's source list is channel 2 as
// well. One series of values therefore drives both the band and the output.
TEST_F(JournalWiring, TheAlarmTickNotesBandsAndOutputsItDecides) {
    Project1& p = start();
    p.window<TForm8>().MinEdit[1].setText("1");
    p.window<TForm8>().MaxEdit[1].setText("4");
    p.window<TForm10>().SourceBox[0].setItemIndex(2);
    p.window<TForm10>().OnEdit[0].setText("5");
    p.window<TForm10>().OffEdit[0].setText("3");
    // The ticks fall at 0.5, 1.0, 1.5 and 2.0 s. At 5,5 the channel passes MAX 4 and the output
    // its on level 5; 6 changes neither state and just becomes the extreme value; 2 ends both,
    // below the off level 3. Out of band from 1.0 to 2.0 s gives the duration of 1,0 s.
    for (const char* value : {"2", "5,5", "6", "2"}) {
        p.state.ChannelEdit[1].setText(value);
        alarmTick();
    }
    EXPECT_EQ(texts(EventGroup::Alarms),
              (std::vector<std::string>{
                  "Канал 2: выше MAX 4, значение 5,5",
                  "Канал 2: снова в норме после «выше MAX», длительность 0:00:01,0, крайнее "
                  "значение 6"}));
    EXPECT_EQ(texts(EventGroup::Outputs),
              (std::vector<std::string>{
                  "Выход 1 включён: источник канал 2, значение 5,5, уровень сраб. 5",
                  "Выход 1 выключен: источник канал 2, значение 2, уровень откл. 3"}));
    // Events carry the channel's number counted from 1, unlike the index 1 used for the edits.
    EXPECT_EQ(p.journal.today().back().channel, 2);
}

TEST_F(JournalWiring, TheLinkAlarmShowsItsMarkAndSoundsAfterTheChannelsTones) {
    Project1& p = start();
    openPort(p);
    p.window<TForm8>().MaxEdit[0].setText("-1");  // channel 1 above its band: its tone every tick
    p.window<TForm8>().SpeakerBox[0].setChecked(true);
    run([&] { p.window<TForm1>().N2Click(); });
    ASSERT_TRUE(p.window<TForm1>().Timer1.enabled());
    // Silence counts from the first tick that finds measuring running: after that tick
    // and four more it has lasted 2 s, not longer yet.
    for (int i = 0; i < 5; ++i) alarmTick();
    EXPECT_FALSE(p.journal.linkAlarm());
    EXPECT_FALSE(p.window<TForm1>().LinkAlarmMark.visible());
    EXPECT_EQ(linkTones(), 0);
    // Emptied just before the sixth tick, so that the list below is what this one tick sounds. At
    // that tick the silence is 2.5 s, over the limit of 2 s.
    speaker.tones.clear();
    alarmTick();
    EXPECT_TRUE(p.journal.linkAlarm());
    EXPECT_TRUE(p.window<TForm1>().LinkAlarmMark.visible());
    // The order is part of the check: the channel's own tone comes first and the link alarm's pair
    // after it.
    EXPECT_EQ(speaker.tones, (std::vector<Tone>{{p.state.AlarmTone[0], 10},
                                                {LinkAlarm::kHighToneHz, LinkAlarm::kToneMs},
                                                {LinkAlarm::kLowToneHz, LinkAlarm::kToneMs}}));
    // Without any speaker on, the mark alone.
    p.window<TForm8>().SpeakerBox[0].setChecked(false);
    speaker.tones.clear();
    alarmTick();
    EXPECT_TRUE(speaker.tones.empty());

    // The reply is found at the eighth tick, 4.0 s from the start. Silence has counted since the
    // first tick at 0.5 s, hence the 3,5 s in the text below.
    port.arrive(std::string("\x01\x02", 2));
    alarmTick();
    EXPECT_FALSE(p.journal.linkAlarm());
    EXPECT_FALSE(p.window<TForm1>().LinkAlarmMark.visible());
    EXPECT_EQ(texts(EventGroup::Link).back(),
              "Связь с АЦП восстановлена: порт ttyUSB0, без связи 0:00:03,5");
}

// A port that opens again is not yet an answer. The alarm outlasts the reopening and ends with the
// first reply, and its duration covers the whole silence.
TEST_F(JournalWiring, APortLostWhileMeasuringKeepsTheAlarmUntilTheConverterAnswersAgain) {
    Project1& p = start();
    openPort(p);
    loseThePortWhileMeasuring(p);
    ASSERT_TRUE(p.window<TForm2>().reconnecting());
    // The silence runs from the tick at 0.5 s. The fourth of these ticks makes it exactly 2 s,
    // which is not over the limit; the fifth makes it 2.5 s and raises the alarm.
    for (int i = 0; i < 5; ++i) alarmTick();
    EXPECT_TRUE(p.journal.linkAlarm());
    EXPECT_TRUE(p.window<TForm1>().LinkAlarmMark.visible());

    port.openError.clear();
    alarmTick();  // reopened on the way, measuring again, no reply yet
    ASSERT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_TRUE(p.journal.linkAlarm());
    port.arrive(std::string("\x01\x02", 2));
    alarmTick();
    EXPECT_FALSE(p.journal.linkAlarm());
    const auto link = texts(EventGroup::Link);
    // Guards the fixed indexes below: 0 is the first opening, 1 the loss, 2 the alarm, 3 the
    // reopening, and the last one the restored link.
    ASSERT_GE(link.size(), 5u);
    EXPECT_EQ(link[1].rfind("Порт ttyUSB0 закрыт: Связь с портом потеряна", 0), 0u) << link[1];
    EXPECT_EQ(link[2], "Нет связи с АЦП: порт ttyUSB0, нет ответа дольше 2 с");
    EXPECT_EQ(link[3], "Порт ttyUSB0 открыт, скорость 9600");
    EXPECT_EQ(link.back(), "Связь с АЦП восстановлена: порт ttyUSB0, без связи 0:00:03,5");
}

TEST_F(JournalWiring, EmulationStartedWhileThePortIsTriedAgainRaisesNoLinkAlarm) {
    Project1& p = start();
    openPort(p);
    loseThePortWhileMeasuring(p);
    for (int i = 0; i < 5; ++i) alarmTick();
    ASSERT_TRUE(p.journal.linkAlarm());
    // The operator turns to the emulation: nothing waits for the converter any more, and
    // the port coming back does not start measuring.
    run([&] { p.window<TForm1>().N23Click(); });
    ASSERT_TRUE(p.window<TForm2>().reconnecting());
    // Six ticks are 3 s, longer than the limit, so a count of silence still running would have
    // raised the alarm again. The port stays away meanwhile, as openError is still set.
    for (int i = 0; i < 6; ++i) alarmTick();
    EXPECT_FALSE(p.journal.linkAlarm());
    EXPECT_FALSE(p.window<TForm1>().LinkAlarmMark.visible());
    // The alarm ends without a reply, so the journal says that the waiting was given up and not
    // that the link was restored.
    EXPECT_EQ(texts(EventGroup::Link).back().rfind("Ожидание ответа АЦП прекращено", 0), 0u)
        << texts(EventGroup::Link).back();
}

TEST_F(JournalWiring, APortTheOperatorSwitchesOffWhileMeasuringRaisesNoLinkAlarm) {
    Project1& p = start();
    openPort(p);
    // Needed for the check of the tones: with no speaker on, the link alarm is silent anyway and a
    // count of 0 would prove nothing.
    p.window<TForm8>().SpeakerBox[0].setChecked(true);
    run([&] { p.window<TForm1>().N2Click(); });
    port.arrive(std::string("\x01\x02", 2));
    alarmTick();
    run([&] { p.window<TForm2>().Button1Click(); });
    ASSERT_FALSE(p.window<TForm2>().reconnecting());
    speaker.tones.clear();
    // Eight ticks are 4 s, twice the limit. Switching the port off by hand leaves nothing to
    // reconnect and nothing to wait for.
    for (int i = 0; i < 8; ++i) alarmTick();
    EXPECT_FALSE(p.journal.linkAlarm());
    EXPECT_FALSE(p.window<TForm1>().LinkAlarmMark.visible());
    EXPECT_EQ(linkTones(), 0);
}

TEST_F(JournalWiring, TheLimitIsKeptInItsOwnFileAndAStrangeFileLeavesTwoSeconds) {
    const struct {
        // The file holds milliseconds and the window shows seconds with a decimal comma: 1500 is
        // shown as 1,5. Text that is no number and a negative one both give the default of 2 s.
        const char* file;  // nullptr: none
        std::string shown;
    } cases[] = {{nullptr, "2"}, {"1500\n", "1,5"}, {"abc\n", "2"}, {"-5\n", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        // A directory for each case, so that no case reads the limit file of the one before. The
        // project is reset at the end of the body, before this directory goes.
        TempWorkDir fresh;
        if (c.file) writeFileAtomic(kLinkAlarmFileName, c.file);
        Project1& p = start();
        EXPECT_EQ(p.window<TForm8>().LinkLimitEdit.text(), c.shown);
        project.reset();
    }
    Project1& p = start();
    // Typing is enough to save: 0,7 s is on disk as 700 at once, with no button pressed.
    p.window<TForm8>().LinkLimitEdit.typeText("0,7");
    EXPECT_EQ(readWholeFile(kLinkAlarmFileName), "700\n");
    EXPECT_EQ(p.window<TForm8>().linkLimitMs(), 700);
    p.window<TForm8>().LinkLimitEdit.typeText("нет");
    EXPECT_EQ(p.window<TForm8>().linkLimitMs(), 2000);
    // Less than a millisecond would sound between any two replies.
    p.window<TForm8>().LinkLimitEdit.typeText("0,0004");
    EXPECT_EQ(p.window<TForm8>().linkLimitMs(), 2000);
}

TEST_F(JournalWiring, ASettingsWriteThatFailsIsNotedOnce) {
    Project1& p = start();
    // A directory under the file's name makes the write fail whatever rights the test runs with.
    std::filesystem::create_directory(kSettingsFileName);  // a folder in its place
    run([&] { p.sohr(); });
    run([&] { p.sohr(); });
    EXPECT_EQ(boxView.texts.size(), 1u) << "the box counts the second";
    const auto errors = texts(EventGroup::Errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Ошибка записи настроек: ", 0), 0u) << errors[0];
}

TEST_F(JournalWiring, ADetailWriteThatFailsIsNotedOnceHoweverOftenItIsTried) {
    std::filesystem::create_directory(detailFileName(clock.now()));  // a folder in its place
    Project1& p = start();
    run([&] { p.window<TForm1>().Panel4Click(); });
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(3000);
    run([&] { p.window<TForm1>().N3Click(); });  // waits for the writer: its failure is told
    // Six more alarm ticks after the failure has been told, to show that they add no second event.
    scheduler.advance(3000);
    ASSERT_FALSE(boxView.texts.empty());
    const auto errors = texts(EventGroup::Errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Ошибка записи детализации: ", 0), 0u) << errors[0];
}

TEST_F(JournalWiring, AJournalThatCannotBeWrittenKeepsTheEventsAndWritesThemWhenItCan) {
    const std::string day = journalFileName(clock.now());
    std::filesystem::create_directory(day);  // a folder in its place
    Project1& p = start();
    run([&] { p.window<TForm1>().Panel4Click(); });
    ASSERT_TRUE(p.journal.writer().flush() == false);
    scheduler.advance(500);  // the alarm tick says so
    ASSERT_FALSE(boxView.texts.empty());
    EXPECT_NE(boxView.texts.back().find("не удаётся дописать"), std::string::npos)
        << boxView.texts.back();
    // The two held events are the program's start and the recording switched on.
    EXPECT_EQ(p.journal.writer().held(), 2u);
    const auto shown = boxView.texts.size();
    scheduler.advance(5000);
    EXPECT_EQ(boxView.texts.size(), shown) << "nothing new held back, nothing new said";

    std::filesystem::remove(day);
    run([&] { p.window<TForm1>().Panel4Click(); });
    ASSERT_TRUE(p.journal.writer().flush());
    EXPECT_EQ(p.journal.writer().held(), 0u);
    // All three lines come out in the order they happened. The times are equal because this test
    // advances the scheduler and leaves the clock alone.
    EXPECT_EQ(readWholeFile(day), utf8ToCp1251("12:00:00 Программа запущена\r\n"
                                               "12:00:00 Запись детализации включена\r\n"
                                               "12:00:00 Запись детализации выключена\r\n"));
}

TEST_F(JournalWiring, ItsCommandShowsTheDayAndItsButtonCoversNoOther) {
    Project1& p = start();
    run([&] { p.window<TForm1>().Panel4Click(); });
    run(p.command("JournalClick"));
    const TFormJournal& journal = p.window<TFormJournal>();
    EXPECT_TRUE(journal.visible());
    ASSERT_FALSE(journal.Memo1.lines().empty());
    // The window lists the newest event first: the program's start, noted earlier, is not at the
    // front.
    EXPECT_EQ(journal.Memo1.lines().front(), "12:00:00  Запись детализации включена");

    // At the main window's least width the tool buttons stand apart.
    TForm1& main = p.window<TForm1>();
    const int least = main.minWidth();
    std::vector<std::pair<int, int>> spans;
    for (const auto& b : main.ToolButtons) {
        // A button with a right margin is placed from the window's right edge, so its left side
        // depends on the width; the others keep their own left coordinate.
        const int left =
            b->rightMargin() > 0 ? least - b->rightMargin() - b->bounds().width : b->bounds().left;
        spans.push_back({left, left + b->bounds().width});
    }
    std::sort(spans.begin(), spans.end());
    // Sorted by left side, neighbours are enough to compare. The end of a span is the first pixel
    // past the button, so the strict comparison asks for a gap of at least one pixel.
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GT(spans[i].first, spans[i - 1].second) << "button " << i;
    // With 18 buttons the least width has to be 881, with 19 it has to be 929. A new tool button
    // must widen the window along with it.
    EXPECT_EQ(least, 833 + 48 * static_cast<int>(main.ToolButtons.size() - 17))
        << "48 pixels for each tool button more than the seventeen";
}

}  // namespace
}  // namespace zeadc::test

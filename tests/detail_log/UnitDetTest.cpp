#include <gtest/gtest.h>

#include <filesystem>

#include "core/TickSteps.h"
#include "detail_log/UnitDet.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "settings/SettingsRecord.h"
#include "support/Dates.h"
#include "support/StandInMainWindow.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"
#include "window/MainWindow.h"

namespace zeadc::test {
namespace {

class UnitDetTest : public ::testing::Test {
  protected:
    // The body runs once the members are built, so the main window and the form already exist when
    // handlers are declared and windows wired. Creating the form with no record leaves the design
    // choice, 4.
    UnitDetTest() {
        setDecimalSeparator(',');
        h.state.setDefaultColors();
        for (Edit& e : h.state.ChannelEdit) e.setText("1");
        h.declareAll();
        for (Window* w : h.windows.list()) w->wire();
        form.create(nullptr);
    }
    std::vector<std::string> fileLines() const {
        const std::string path = detailFileName(h.clock.now());
        // A missing file reads as no lines, so a size check fails plainly.
        if (!fileExists(path)) return {};
        std::vector<std::string> lines = splitLines(readWholeFile(path));
        // The file is in code page 1251; its lines are compared with UTF-8 text.
        for (auto& l : lines) l = cp1251ToUtf8(l);
        return lines;
    }

    // Members are destroyed in reverse order: the form and its log go first, the working folder
    // last.
    TempWorkDir dir;
    WindowHarness h;
    StandInMainWindow main{h.ctx};
    TFormDet form{h.ctx,
                  DetailWriter::Options{.restFactor = 0.0, .retryRest = std::chrono::hours(1)}};
};

TEST_F(UnitDetTest, EightRatesInAFixedPitchFontChoiceFourAtFirst) {
    EXPECT_EQ(form.caption(), "Настройка детализации");
    EXPECT_EQ(form.width(), 256);
    EXPECT_EQ(form.height(), 202);
    EXPECT_EQ(form.maxWidth(), 256);
    EXPECT_EQ(form.minHeight(), 202);
    EXPECT_EQ(form.left(), 832);
    EXPECT_EQ(form.top(), 1080 - 202 - 60);
    // Leading spaces pad the numbers to one width, which lines them up only in a fixed-pitch font.
    const char* captions[] = {"MAX показаний в 1 сек", " 20 показаний в 1 сек",
                              " 10 показаний в 1 сек", "  1 показание в 1 сек",
                              " 10 показаний в 1 мин", "  1 показание в 1 мин",
                              " 10 показаний в 1 час", "  1 показание в 1 час"};
    for (int i = 0; i < kDetailRates; ++i) {
        const RadioButton& b = form.RadioButtons[i];
        EXPECT_EQ(b.name(), "RadioButton" + std::to_string(i + 1));
        EXPECT_EQ(b.caption(), captions[i]);
        EXPECT_EQ(b.font().name, "Courier New");
        EXPECT_EQ(b.font().pixelHeight, 16);
        EXPECT_TRUE(b.font().bold);
        EXPECT_EQ(b.fontColor(), h.state.GridColor);
        EXPECT_EQ(b.color(), h.state.BackColor);
    }
    EXPECT_EQ(form.color(), h.state.BackColor);
    EXPECT_EQ(form.choice(), 4);
    EXPECT_EQ(form.Button1.caption(), "ОК");
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(form.Timer1.interval(), 1000);

    ColourUses uses;
    form.colourUses(uses);
    // One use for the form's background and two for each button, font and background: 1 + 2 * 8 =
    // 17.
    EXPECT_EQ(uses.size(), 1u + 2u * kDetailRates);

    h.declared.handler("N38Click")();
    EXPECT_TRUE(form.visible());
    form.Button1.click();
    EXPECT_FALSE(form.visible());
}

TEST_F(UnitDetTest, StoredChoiceOneToEightIsTakenAnyOtherLeavesTheDesignChoice) {
    for (const auto& [stored, shown] :
         std::vector<std::pair<int, int>>{{1, 1}, {8, 8}, {2, 2}, {0, 4}, {9, 4}, {-1, 4}}) {
        // Back to choice 4 before each round; otherwise the refused 0 would follow the accepted 2
        // and could show that instead.
        form.RadioButtons[3].setChecked(true);
        SettingsRecord r = defaultSettingsRecord();
        r.DetailRateChoice = stored;
        form.create(&r);
        EXPECT_EQ(form.choice(), shown) << stored;
        SettingsRecord saved;
        form.save(saved);
        EXPECT_EQ(saved.DetailRateChoice, shown);
    }
}

TEST_F(UnitDetTest, ANewRateTakesEffectAtTheNextAlarmTick) {
    // The alarm tick every 500 ms, as the main window's Timer3 runs it.
    Timer alarm(h.scheduler, "Timer3", 500, true);
    alarm.onTimer = [this] { h.tick.run(TickPhase::DetailRate); };
    main.Panel4.setBevelOuter(Bevel::Lowered);
    main.Timer1.setEnabled(true);
    const int intervals[] = {1, 50, 100, 1000, 6000, 60000, 360000, 3600000};
    // From slowest to fastest, so after the first step each new interval is shorter than the one
    // being waited out. Each advance of 500 ms lets the alarm fire once.
    for (int i = kDetailRates - 1; i >= 0; --i) {
        form.RadioButtons[i].setChecked(true);
        h.scheduler.advance(500);
        EXPECT_EQ(form.Timer1.interval(), intervals[i]) << i + 1;
        EXPECT_TRUE(h.scheduler.armed(form.Timer1));
    }
}

// At rest the tick only keeps a block closed: a rate faster than a second ticks once a
// second until recording and measurement both run, and then at once at its own rate.
TEST_F(UnitDetTest, AtRestAFastRateTicksOnceASecondUntilARunStarts) {
    const int intervals[] = {1, 50, 100, 1000, 6000};
    for (int i = 0; i < 5; ++i) {
        form.RadioButtons[i].setChecked(true);
        h.tick.run(TickPhase::DetailRate);
        // The floor is 1000 ms: 50 becomes 1000, while 6000 stays as it is.
        EXPECT_EQ(form.Timer1.interval(), std::max(intervals[i], 1000)) << i + 1;
    }
    form.RadioButtons[0].setChecked(true);
    main.Timer2.setEnabled(true);
    h.tick.run(TickPhase::DetailRate);
    EXPECT_EQ(form.Timer1.interval(), 1000) << "measuring, not recording";
    // No DetailRate tick runs from here on, so the changes of panel and timers must themselves
    // reset the interval.
    main.Panel4.setBevelOuter(Bevel::Lowered);
    EXPECT_EQ(form.Timer1.interval(), 1) << "recording switched on";
    main.Timer2.setEnabled(false);
    EXPECT_EQ(form.Timer1.interval(), 1000) << "measurement stopped";
    main.Timer1.setEnabled(true);
    EXPECT_EQ(form.Timer1.interval(), 1) << "measurement started";
}

TEST_F(UnitDetTest, RowsAtTheChosenRateWhileRecordingAndMeasuring) {
    h.clock.set(test::at(2007, 1, 1));
    main.Panel4.setBevelOuter(Bevel::Lowered);
    main.Timer2.setEnabled(true);  // emulating
    h.scheduler.advance(3000);
    form.detailLog().flush();
    // Six header lines, three rows at one a second, and the separator that ends the block.
    EXPECT_EQ(fileLines().size(), 6u + 3u + 1u);

    // Switched off: the run is on disk when the click returns, and the next tick closes it.
    main.Panel4.onClick();
    EXPECT_EQ(form.detailLog().writer().pending(), 0u);
    h.scheduler.advance(1000);
    form.detailLog().flush();
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 6u + 3u + 2u);
    // Newest lines stand directly under the header, so the closing separator is at index 6, above
    // the three rows.
    EXPECT_EQ(lines[6], separatorLine());

    // "Стоп" runs the step and returns with the file complete.
    main.Panel4.onClick();
    h.scheduler.advance(1000);
    h.tick.run(TickPhase::RunEnd);
    EXPECT_EQ(form.detailLog().writer().pending(), 0u);
    // The second run added one row and its own closing separator: four rows and three separators.
    EXPECT_EQ(fileLines().size(), 6u + 4u + 3u);
}

TEST_F(UnitDetTest, ErrorsOfATickAndOfTheWriterAreShown) {
    main.Panel4.setBevelOuter(Bevel::Lowered);
    main.Timer1.setEnabled(true);
    h.state.FullScaleEdit.setText("12,5");
    h.scheduler.advance(1000);
    ASSERT_EQ(h.boxView.texts.size(), 1u);
    EXPECT_EQ(h.boxView.texts[0], "'12,5' is not a valid integer value");
    h.state.FullScaleEdit.setText("10");
    // Emptied here so that the pending count below covers only rows made after the folder is in
    // place.
    form.detailLog().flush();

    // A folder where the day's file should be: the write fails, the rows wait.
    const std::string path = detailFileName(h.clock.now());
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    h.scheduler.advance(2000);
    EXPECT_FALSE(form.detailLog().flush());
    // The failed write happened in the writer; this tick is what brings its error to the reports.
    h.tick.run(TickPhase::DetailRate);
    ASSERT_FALSE(h.reports.empty());
    EXPECT_NE(h.reports.back().find(absolutePath(path)), std::string::npos);
    // Two seconds at one row a second; the failed flush dropped neither.
    EXPECT_EQ(form.detailLog().writer().pending(), 2u);

    std::filesystem::remove(path);
    EXPECT_TRUE(form.detailLog().flush());
    // The file is built anew with its header, the two kept rows and one separator.
    EXPECT_EQ(fileLines().size(), 6u + 2u + 1u);
}

}  // namespace
}  // namespace zeadc::test

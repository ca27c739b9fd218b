// The inputs, offsets and colours windows inside the whole program: their commands, the
// tick reading the input switches and the offsets, the chart taking colours and widths,
// and what the settings file keeps across a restart.

#include <variant>

#include "AppFixture.h"
#include "app/Unit1.h"
#include "settings/SettingsRecord.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"
#include "settings/Unit6.h"

namespace zeadc::test {
namespace {

class SettingsWindows : public AppFixture {
  protected:
    // Calls the measuring handler directly, so one tick happens without the scheduler moving and
    // works on whatever the test has just put in RawCount.
    void tickOnce(Project1& p) {
        run([&] { p.window<TForm1>().Button2Click(); });
    }
    // Adds to the position it finds, so four calls with 1 from position 0 end at 4; the tests
    // repeat single steps as clicks would.
    void press(UpDown& u, int by) {
        run([&] { u.setPosition(u.position() + by); });
    }
    // The answer is queued before the click, because the click is what asks for the colour.
    // `button` counts from 1: the tests use 1 for the first channel, 6 for the background and 7
    // for the grid.
    void choose(Project1& p, int button, std::optional<Color> answer) {
        picker.answers.push_back(answer);
        run([&] { p.window<TForm5>().SpeedButtons[static_cast<std::size_t>(button - 1)].click(); });
    }
    std::vector<FillOp> fills() const {
        std::vector<FillOp> out;
        for (const CanvasOp& op : canvas.ops)
            if (const auto* f = std::get_if<FillOp>(&op)) out.push_back(*f);
        return out;
    }
    // Colour is what tells one channel's segments from the others here; the order of drawing is
    // kept, so back() is the newest.
    std::vector<LineOp> linesIn(Color colour) const {
        std::vector<LineOp> out;
        for (const CanvasOp& op : canvas.ops)
            if (const auto* l = std::get_if<LineOp>(&op); l && l->color == colour)
                out.push_back(*l);
        return out;
    }
};

TEST_F(SettingsWindows, TheirCommandsShowThem) {
    Project1& p = start();
    for (auto [command, form] :
         {std::pair<std::string_view, Form*>{"N13Click", &p.window<TForm3>()},
          {"N6Click", &p.window<TForm6>()},
          {"N22Click", &p.window<TForm5>()}}) {
        EXPECT_FALSE(form->visible()) << form->name();
        ASSERT_TRUE(p.command(command)) << form->name();
        run(p.command(command));
        EXPECT_TRUE(form->visible()) << form->name();
    }
}

TEST_F(SettingsWindows, AnInputSwitchedOffReadsZeroFromTheNextTick) {
    Project1& p = start();
    for (int i = 0; i < 2; ++i) press(p.window<TForm6>().UpDowns[2], 1);
    // All five counts are equal, so channel 2 serves as the reference for what an input left on
    // still shows.
    p.state.RawCount = {700, 700, 700, 700, 700};
    run([&] { p.window<TForm3>().CheckBoxes[2].setChecked(false); });
    EXPECT_EQ(p.state.RawCount[2], 700);  // until the tick
    tickOnce(p);
    EXPECT_EQ(p.state.RawCount[2], 0);
    // Only the offset shows: 2 steps of 1/200 of 10 V.
    EXPECT_EQ(text(3), "0,1");
    EXPECT_EQ(text(2), floatToStr(countsToVolts(10, 0, 700)));
    run([&] { p.window<TForm3>().CheckBoxes[2].setChecked(true); });
    // The tick wrote 0 over the count, so a new sample is needed; the offset of 2 steps has stayed
    // and is added again.
    p.state.RawCount[2] = 700;
    tickOnce(p);
    EXPECT_EQ(text(3), floatToStr(countsToVolts(10, 2, 700)));
}

TEST_F(SettingsWindows, AStoredOffsetActsFromTheFirstTick) {
    SettingsRecord stored = defaultSettingsRecord();
    stored.OffsetStep[0] = -37;
    // Must be written before start(), so that the program finds it. -37 steps of 10/200 V are
    // -1.85 V.
    writeSettingsFile(kSettingsFileName, stored);
    Project1& p = start();
    EXPECT_EQ(p.window<TForm6>().UpDowns[0].position(), -37);
    EXPECT_EQ(p.window<TForm6>().VoltLabels[0].caption(), "-1,85 В");
    tickOnce(p);
    EXPECT_EQ(text(1), "-1,85");
}

TEST_F(SettingsWindows, ColoursSurviveASaveAndRestartWidthsDoNot) {
    {
        // The block ends the first program's `p` before a second program exists, since reset()
        // destroys what it refers to.
        Project1& p = start();
        choose(p, 1, clYellow);
        choose(p, 6, clBlack);
        choose(p, 7, clAqua);
        for (int i = 0; i < 4; ++i) press(p.window<TForm5>().UpDowns[0], 1);
        press(p.window<TForm6>().UpDowns[1], -1);
        EXPECT_EQ(p.state.LineWidth[0], 4);
        run([&] { p.sohr(); });
        project.reset();
    }
    Project1& p = start();
    EXPECT_EQ(p.state.ChannelColor[0], clYellow);
    EXPECT_EQ(p.state.BackColor, clBlack);
    EXPECT_EQ(p.state.GridColor, clAqua);
    EXPECT_EQ(p.window<TForm3>().Labels[0].fontColor(), clYellow);
    EXPECT_EQ(p.window<TForm5>().color(), clBlack);
    EXPECT_EQ(p.window<TForm5>().Label9.fontColor(), clAqua);
    EXPECT_EQ(p.window<TForm6>().UpDowns[1].position(), -1);
    // The settings file does not carry widths: the four presses are gone, and position 0 is shown
    // as width 1.
    EXPECT_EQ(p.state.LineWidth[0], 0);
    EXPECT_EQ(p.window<TForm5>().UpDowns[0].position(), 0);
    EXPECT_EQ(p.window<TForm5>().WidthLabels[0].caption(), "1");
}

TEST_F(SettingsWindows, TheBackgroundReachesTheChartOnlyAtOk) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(100);
    choose(p, 6, clNavy);
    choose(p, 1, clWhite);
    scheduler.advance(100);
    for (const FillOp& f : fills()) EXPECT_NE(f.brush, clNavy);
    // New segments take the new channel colour at once.
    EXPECT_FALSE(linesIn(clWhite).empty());
    run([&] { p.window<TForm5>().Button1.click(); });
    EXPECT_FALSE(p.window<TForm5>().visible());
    const auto after = fills();
    ASSERT_FALSE(after.empty());
    // Earlier fills are still in the list, so only the last one speaks for the repaint at OK.
    EXPECT_EQ(after.back().brush, clNavy);
}

TEST_F(SettingsWindows, TheNextSegmentTakesTheNewWidth) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(100);
    EXPECT_EQ(linesIn(p.state.ChannelColor[1]).back().width, 0);
    // Eleven presses end at 10, the upper limit of the width.
    for (int i = 0; i < 11; ++i) press(p.window<TForm5>().UpDowns[1], 1);
    // Drops the old segments; the 10 ms that follow bring one tick, so the lines left are drawn
    // with the new width.
    canvas.ops.clear();
    scheduler.advance(10);
    const auto lines = linesIn(p.state.ChannelColor[1]);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().width, 10);
}

}  // namespace
}  // namespace zeadc::test

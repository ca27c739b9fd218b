/*
 * Checks how outputs are switched: channel texts or formula results go in, and states, labels,
 * main window panels and port commands come out. Tests prepare what creation reads, call
 * createAll, fill in sources and levels, then run a single tick phase by hand. The on/off states
 * stay in the shared state between ticks, so a decision can depend on the one before.
 */
#include "outputs/Unit10.h"

#include <optional>

#include "formula/UnitFX.h"
#include "settings/SettingsRecord.h"
#include "support/WindowFixture.h"

namespace zeadc::test {
namespace {

class Outputs : public WindowFixture {
  protected:
    // One alarm tick's output decision, run as the tick runs it.
    void alarmTickOutputs() {
        run([&] { tick.run(TickPhase::Outputs); });
    }
    void setChannel(int channel, const std::string& text) {
        state.ChannelEdit[static_cast<std::size_t>(channel - 1)].setText(text);
    }
    // Panels 2 to 7 belong to outputs 1 to 6, so entry 0 here is output 1.
    std::vector<std::string> mainPanels() const {
        std::vector<std::string> texts;
        for (std::size_t i = 2; i <= 7; ++i) texts.push_back(main.StatusBar1.panel(i).text);
        return texts;
    }

    TFormFX fx{ctx};
    TForm10 out{ctx};
};

// With the on level above the off level, a value must pass the first to switch on and fall below
// the second to switch off: at 5 and 3, the value 5 stays off, 5,01 turns on, 3 holds and 2,99
// turns off. With on below off the directions swap: at 1 and 2, 0,5 turns on and 2,5 turns off.
TEST_F(Outputs, HysteresisOverAlarmTicks) {
    createAll();
    struct Step {
        const char* source;  // channel 2's text, or F1's result
        int on;
    };
    struct Case {
        const char* what;
        int choice;  // selected entry; -1 none
        const char* onLevel;
        const char* offLevel;
        int initially;
        // Steps run in order, each from the state the last one left. The 0,1 and 0,3 cases need
        // levels compared more finely than a Double source: the nearest Double to 0,1 is slightly
        // larger and passes, the one to 0,3 slightly smaller and does not.
        std::vector<Step> steps;
    } cases[] = {
        {"rising",
         2,
         "5",
         "3",
         0,
         {{"4", 0}, {"5", 0}, {"5,01", 1}, {"4", 1}, {"3", 1}, {"2,99", 0}, {"4", 0}}},
        {"falling on F1", 6, "1", "2", 0, {{"0,5", 1}, {"1,5", 1}, {"2,5", 0}, {"1,5", 0}}},
        {"equal levels keep off", 2, "3", "3", 0, {{"9", 0}, {"-9", 0}, {"3", 0}}},
        {"equal levels keep on", 2, "3", "3", 1, {{"9", 1}, {"-9", 1}, {"3", 1}}},
        {"source 0 forces off", 0, "5", "3", 1, {{"9", 0}, {"-9", 0}}},
        {"abc acts as 10", 2, "abc", "0", 0, {{"9,99", 0}, {"10", 0}, {"10,5", 1}, {"-1", 0}}},
        {"abc off level acts as 0", 2, "5", "abc", 1, {{"0", 1}, {"-0,1", 0}}},
        {"0,1 as a Double lies above 0,1", 2, "0,1", "0", 0, {{"0,1", 1}}},
        {"0,3 as a Double lies below 0,3", 2, "0,3", "0", 0, {{"0,3", 0}}},
        {"F3 after a failed evaluation compares 0", 8, "1", "0,5", 1, {{"0", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out.SourceBox[0].setItemIndex(c.choice);
        out.OnEdit[0].setText(c.onLevel);
        out.OffEdit[0].setText(c.offLevel);
        state.OutputOn[0] = c.initially;
        for (const Step& s : c.steps) {
            // Entries 6 to 10 are F1 to F5, so 8 goes to ResultEdit[2]; the other cases write
            // channel 2.
            if (c.choice >= 6)
                fx.ResultEdit[static_cast<std::size_t>(c.choice - 6)].typeText(s.source);
            else
                setChannel(2, s.source);
            alarmTickOutputs();
            EXPECT_EQ(state.OutputOn[0], s.on) << s.source;
            EXPECT_EQ(out.StateLabel[0].caption(), s.on ? "сраб" : "откл") << s.source;
        }
    }
    EXPECT_TRUE(boxView.texts.empty());
}

TEST_F(Outputs, NoEntrySelectedUsesTheLastSourceValue) {
    createAll();
    // The defaults of a start without a settings file: full scale and 0, nothing chosen.
    EXPECT_EQ(out.SourceBox[0].itemIndex(), -1);
    EXPECT_EQ(out.SourceBox[0].text(), "0");
    setChannel(1, "12");
    alarmTickOutputs();
    EXPECT_EQ(state.OutputOn[0], 0);
    EXPECT_EQ(out.OutputSource(1), 0);

    out.SourceBox[0].setItemIndex(1);
    out.OnEdit[0].setText("5");
    alarmTickOutputs();
    EXPECT_EQ(state.OutputOn[0], 1);
    // Typed text selects nothing; the output goes on against 12 although channel 1 fell.
    out.SourceBox[0].setText("x");
    EXPECT_EQ(out.SourceBox[0].itemIndex(), -1);
    setChannel(1, "-1");
    out.OffEdit[0].setText("11");  // falling mode: 12 is above "V откл."
    alarmTickOutputs();
    // The remembered 12 lies above 11 and turns the output off; channel 1's new -1, below the on
    // level 5, would have kept it on.
    EXPECT_EQ(out.OutputSource(1), 12);
    EXPECT_EQ(state.OutputOn[0], 0);
}

TEST_F(Outputs, StatesShowAndTheSixCommandsGoOutInOrder) {
    createAll();
    for (const Label& l : out.StateLabel) EXPECT_EQ(l.caption(), "    ");
    port.open();
    const char* channels[] = {"9", "1", "9", "1", "9", "9"};
    for (std::size_t k = 0; k < 6; ++k) {
        // Outputs 1 to 5 take their own channel and output 6 takes channel 1: 9 is above 5 and
        // switches on, 1 is below 3 and stays off.
        out.SourceBox[k].setItemIndex(k < 5 ? static_cast<int>(k) + 1 : 1);
        out.OnEdit[k].setText("5");
        out.OffEdit[k].setText("3");
        if (k < 5) setChannel(static_cast<int>(k) + 1, channels[k]);
    }
    alarmTickOutputs();
    EXPECT_EQ(state.OutputOn, (std::array<std::int32_t, 6>{1, 0, 1, 0, 1, 1}));
    // One letter for each output, A to F: capital for on, small for off.
    EXPECT_EQ(port.takeWritten(), "AbCdEF");
    EXPECT_EQ(mainPanels(), (std::vector<std::string>{"1 сраб.", "2 откл.", "3 сраб.", "4 откл.",
                                                      "5 сраб.", "6 сраб."}));
    EXPECT_EQ(out.StateLabel[0].color(), rgb(255, 0, 255));
    EXPECT_EQ(out.StateLabel[1].color(), rgb(0, 0, 255));
    EXPECT_EQ(out.StateLabel[1].caption(), "откл");

    // With the port closed the states are still decided and shown; nothing is sent.
    port.close();
    setChannel(1, "0");
    alarmTickOutputs();
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_EQ(out.StateLabel[0].caption(), "откл");
    EXPECT_EQ(mainPanels()[0], "1 откл.");
}

TEST_F(Outputs, SourceTextThatIsNotANumberStopsTheDecision) {
    createAll();
    port.open();
    for (std::size_t k = 0; k < 6; ++k) {
        out.SourceBox[k].setItemIndex(1);
        out.OnEdit[k].setText("5");
    }
    out.SourceBox[2].setItemIndex(7);  // F2
    setChannel(1, "9");
    fx.ResultEdit[1].typeText("abc");
    alarmTickOutputs();
    // Outputs are decided one by one: 1 and 2 switch on at 9, the third meets abc, and 4 to 6 stay
    // off although 9 would switch them on. Panels and port get nothing, even for the two already
    // decided.
    EXPECT_EQ(state.OutputOn, (std::array<std::int32_t, 6>{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(out.StateLabel[2].caption(), "    ");
    EXPECT_EQ(mainPanels()[0], "");
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"'abc' is not a valid floating point value"});
}

TEST_F(Outputs, SettingsFieldsLoadAndSave) {
    state.FullScaleEdit.setText("12");
    SettingsRecord stored = defaultSettingsRecord();
    stored.OnLevel = {1.5, 2, 3, 4, 5, 1e20};
    stored.OffLevel = {0.25, 0, -1, 0, 0, 0};
    stored.SourceChoice = {0, 5, 10, 11, -1, -7};
    createAll(&stored);
    EXPECT_EQ(out.OnEdit[0].text(), "1,5");
    EXPECT_EQ(out.OnEdit[5].text(), "1E20");
    EXPECT_EQ(out.OffEdit[0].text(), "0,25");
    EXPECT_EQ(out.OffEdit[2].text(), "-1");
    // Choices run from -1 to 10; 11 and -7 lie outside and come back as -1.
    const int expected[] = {0, 5, 10, -1, -1, -1};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(out.SourceBox[k].itemIndex(), expected[k]) << k;
    EXPECT_EQ(out.SourceBox[2].text(), "F5");

    out.OnEdit[1].setText("abc");
    out.OffEdit[1].setText("");
    out.OnEdit[2].setText("1E400");
    SettingsRecord saved = defaultSettingsRecord();
    out.save(saved);
    // An on level that cannot be read saves as 10, not as the full scale 12, and 1E400, too large
    // for a Double, is treated the same way. A blank off level saves as 0.
    EXPECT_EQ(saved.OnLevel, (std::array<double, 6>{1.5, 10, 10, 4, 5, 1e20}));
    EXPECT_EQ(saved.OffLevel, (std::array<double, 6>{0.25, 0, -1, 0, 0, 0}));
    EXPECT_EQ(saved.SourceChoice, (std::array<std::int32_t, 6>{0, 5, 10, -1, -1, -1}));
}

TEST_F(Outputs, CreationWithoutSettings) {
    // Set before createAll because creation copies the full scale into the on levels and takes
    // over the back colour.
    state.FullScaleEdit.setText("12");
    state.BackColor = rgb(1, 2, 3);
    createAll();
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(out.OnEdit[k].text(), "12");
        EXPECT_EQ(out.OffEdit[k].text(), "0");
        EXPECT_EQ(out.SourceBox[k].itemIndex(), -1);
    }
    EXPECT_EQ(out.color(), rgb(1, 2, 3));
    EXPECT_EQ(out.top(), 1080 - TForm10::kHeight - 60);
    EXPECT_EQ(out.left(), (1920 - TForm10::kWidth) / 2);
    SettingsRecord saved;
    out.save(saved);
    EXPECT_EQ(saved.SourceChoice, (std::array<std::int32_t, 6>{-1, -1, -1, -1, -1, -1}));
}

TEST_F(Outputs, TickStepsFourAndFive) {
    createAll();
    fx.FormulaEdit[0].setText("v1*2");
    fx.FormulaEdit[4].setText("v5-v1");
    const char* channels[] = {"1,25", "2", "3", "4", "5"};
    for (int k = 1; k <= 5; ++k) setChannel(k, channels[k - 1]);
    run([&] { tick.run(TickPhase::Formulas); });
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(fx.VEdit[k].text(), channels[k]);
    // 1,25 * 2 gives 2,5 and 5 - 1,25 gives 3,75; the formulas not set here give 0.
    EXPECT_EQ(out.StatusBar1.panel(0).text, "F1=2,5");
    EXPECT_EQ(out.StatusBar1.panel(1).text, "F2=0");
    EXPECT_EQ(out.StatusBar1.panel(4).text, "F5=3,75");
    EXPECT_EQ(out.StatusBar1.panel(5).text, "");
    EXPECT_EQ(state.FormulaValue, (std::array<std::string, 5>{"2,5", "0", "0", "0", "3,75"}));
}

TEST_F(Outputs, OpensTheFormulaEditorAndTheCommand) {
    createAll();
    // ASSERT ends the test if the handler is missing, before the next line would call it.
    ASSERT_TRUE(declared.handler("N37Click"));
    declared.handler("N37Click")();
    EXPECT_TRUE(out.visible());
    run([&] { out.Button2.click(); });
    EXPECT_TRUE(fx.visible());
    run([&] { out.Button1.click(); });
    EXPECT_FALSE(out.visible());
}

}  // namespace
}  // namespace zeadc::test

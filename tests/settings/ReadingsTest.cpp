/*
 * Drives the calibration window TForm7 inside a started program and checks the results in
 * ReadingValue, on the TForm11 indicators and in the settings file. The two points typed for a
 * channel define a line; clicking Button2 converts the volts waiting in ChannelEdit along that
 * line and stores the reading. Scaling tests click the button themselves, while the tests of the
 * indicator texts in place call N23Click and advance virtual time so that the tick does the work.
 * The saving tests close the window, then decode the file or start the program again to see what
 * survived.
 */
#include <filesystem>

#include "app/AppFixture.h"
#include "app/Unit1.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "settings/SettingsRecord.h"
#include "settings/Unit11.h"
#include "settings/Unit7.h"

namespace zeadc::test {
namespace {

// Both helpers reach through project, so start() has to run before either is called. They count
// channels from 1, while the arrays in state and the TForm11 windows count from 0.
class Readings : public AppFixture {
  protected:
    // Channel c's calibration: upper volts, lower volts, upper value, lower value.
    void calibrate(int c, const char* uv, const char* lv, const char* uval, const char* lval) {
        TForm7& f = project->window<TForm7>();
        f.UpperVolts(c).typeText(uv);
        f.LowerVolts(c).typeText(lv);
        f.UpperValue(c).typeText(uval);
        f.LowerValue(c).typeText(lval);
    }
    // "Применить" with channel c at these volts, as the tick would have written them.
    double scaleAt(int c, const std::string& volts) {
        project->state.ChannelEdit[static_cast<std::size_t>(c - 1)].setText(volts);
        // One click goes through the channels in order and stops at the first field that is not a
        // number, so the channels before c need convertible texts too.
        run([&] { project->window<TForm7>().Button2.click(); });
        // This is the stored value, not a fresh result: when the click skips or fails channel c,
        // the previous reading comes back.
        return project->state.ReadingValue[static_cast<std::size_t>(c - 1)];
    }
};

TEST_F(Readings, CreationGivesTheIdentityUpToFullScaleAndReadingsOfOne) {
    Project1& p = start();
    TForm7& f = p.window<TForm7>();
    EXPECT_EQ(f.caption(), "Показания");
    EXPECT_EQ(f.width(), 491);
    EXPECT_EQ(f.maxHeight(), 203);
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(f.Button2.visible());
    // The desktop fake is 1920 by 1080, so the top edge comes to 817.
    EXPECT_EQ(f.top(), 1080 - 203 - 60);
    EXPECT_EQ(f.left(), 714);  // (1920 - 491) / 2 = 714.5, halves to even
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(f.UpperVolts(c).text(), "10");
        EXPECT_EQ(f.LowerVolts(c).text(), "0");
        EXPECT_EQ(f.UpperValue(c).text(), "10");
        EXPECT_EQ(f.LowerValue(c).text(), "0");
        EXPECT_EQ(f.UnitText(c).text(), "В");
        // The start value 1.0 differs from what the identity gives for 0 volts, which lets later
        // tests tell an untouched reading from a computed one.
        EXPECT_EQ(p.state.ReadingValue[static_cast<std::size_t>(c - 1)], 1.0);
    }
    for (const char* name : {"Edit1", "Edit5", "Edit21", "Edit25", "Button1", "Button2"})
        EXPECT_NE(f.findControl(name), nullptr) << name;
    EXPECT_EQ(f.ChannelHeader[2].fontColor(), clRed);
    EXPECT_EQ(f.color(), clSilver);
}

TEST_F(Readings, ScalingFollowsTheLineThroughTheTwoPoints) {
    start();
    struct Case {
        const char *uv, *lv, *uval, *lval, *volts;
        double reading;
    } cases[] = {
        {"10", "0", "10", "0", "5", 5},        // identity with full scale 10
        {"5", "1", "100", "0", "3", 50},       // a 1..5 V transmitter for 0..100
        {"5", "1", "100", "0", "0", -25},      // extended below the lower point
        {"5", "1", "100", "0", "6", 125},      // and above the upper one
        {"1", "5", "0", "100", "3", 50},       // swapped points, the same line
        {"5", "1", "0", "100", "2", 75},       // a falling line
        {"4", "abc", "8", "", "3", 6},         // texts that are not numbers count as 0
        {"2,5", "0,5", "1", "0", "1,5", 0.5},  // decimal commas
    };
    // The reading is lval + (volts - lv) * (uval - lval) / (uv - lv). For the falling line that is
    // 100 + (2 - 1) * (0 - 100) / (5 - 1) = 75; with "abc" and "" as 0 it is 3 * 8 / 4 = 6.
    for (const auto& c : cases) {
        calibrate(2, c.uv, c.lv, c.uval, c.lval);
        EXPECT_DOUBLE_EQ(scaleAt(2, c.volts), c.reading)
            << c.uv << " " << c.lv << " " << c.uval << " " << c.lval << " at " << c.volts;
    }
    // Calibration texts that are not numbers pass silently, unlike a bad channel field, which
    // opens a box.
    EXPECT_TRUE(boxView.texts.empty());
}

TEST_F(Readings, EqualVoltagesLeaveTheReadingAsItWas) {
    Project1& p = start();
    calibrate(3, "5", "5", "100", "0");
    EXPECT_EQ(scaleAt(3, "2"), 1.0);  // the start value
    // Moves the reading to 2 * 20 / 10 = 4, so that the checks below can tell keeping the last
    // value from falling back to 1.0.
    calibrate(3, "10", "0", "20", "0");
    EXPECT_EQ(scaleAt(3, "2"), 4.0);
    // Equality is judged after conversion: "x" and "y" differ as texts, yet both count as 0 and so
    // give no line.
    for (const char* same : {"7", "", "x"}) {
        calibrate(3, same, same == std::string("x") ? "y" : same, "100", "0");
        EXPECT_EQ(scaleAt(3, "9"), 4.0) << same;  // the last value
    }
    // With no line to follow the channel field is not even read.
    EXPECT_EQ(scaleAt(3, "abc"), 4.0);
    EXPECT_TRUE(boxView.texts.empty());
    (void)p;
}

TEST_F(Readings, AChannelFieldThatIsNotANumberStopsTheTick) {
    Project1& p = start();
    p.state.ChannelEdit[0].setText("2");
    // "2,5" alone would convert, since the comma is the decimal mark; the second comma spoils it.
    p.state.ChannelEdit[1].setText("2,5,");
    p.state.ChannelEdit[2].setText("3");
    run([&] { p.window<TForm7>().Button2.click(); });
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_EQ(boxView.texts[0], "'2,5,' is not a valid floating point value");
    // Channel 1 was stored before the failure and is not rolled back.
    EXPECT_EQ(p.state.ReadingValue[0], 2.0);
    EXPECT_EQ(p.state.ReadingValue[1], 1.0);
    EXPECT_EQ(p.state.ReadingValue[2], 1.0);  // channels after it wait for the next tick
}

TEST_F(Readings, ACalibrationBeyondTheRangeOfAReadingIsAnErrorNotInfinity) {
    Project1& p = start();
    // 1E4000 lies far above the largest double, about 1.8E308, so the scaled value cannot be
    // stored as a reading.
    calibrate(1, "1", "0", "1E4000", "0");
    EXPECT_EQ(scaleAt(1, "5"), 1.0);
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_EQ(boxView.texts[0], "Переполнение");
    (void)p;
}

// At least two digits stand before the comma and two after it, with the minus sign extra. A value
// that rounds to zero loses its sign, and an empty unit still leaves the separating space.
TEST_F(Readings, IndicatorTexts) {
    struct Case {
        double reading;
        const char* unit;
        const char* text;
    } cases[] = {
        {5, "В", "05,00 В"},         {-3.2, "мА", "-03,20 мА"}, {123.456, "В", "123,46 В"},
        {1, "В", "01,00 В"},         {0, "", "00,00 "},         {-0.001, "В", "00,00 В"},
        {0.005, "кПа", "00,01 кПа"},
    };
    for (const auto& c : cases) EXPECT_EQ(indicatorText(c.reading, c.unit), c.text) << c.reading;
}

TEST_F(Readings, TheTickWritesEveryIndicatorInItsChannelColour) {
    Project1& p = start();
    // Before the first tick the label has neither unit nor trailing space.
    EXPECT_EQ(p.window<TForm11>(0).Label1.caption(), "00,00");
    EXPECT_EQ(p.window<TForm11>(2).Label1.fontColor(), clRed);
    calibrate(2, "5", "5", "1", "0");  // no line: stays at 1.0
    p.window<TForm7>().UnitText(4).typeText("мА");
    // Set directly in state after the windows exist, so the white checked below has to be brought
    // to the label by the tick.
    p.state.ChannelColor[4] = clWhite;
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(50);
    // The emulator's first counts, 516 and 809, at full scale 10 with the identity.
    EXPECT_EQ(p.window<TForm11>(0).Label1.caption(), indicatorText(countsToVolts(10, 0, 516), "В"));
    // The literal pins the text independently, because the expectation above is built with the
    // program's own conversion functions.
    EXPECT_EQ(p.window<TForm11>(0).Label1.caption(), "05,04 В");
    EXPECT_EQ(p.window<TForm11>(1).Label1.caption(), "01,00 В");
    EXPECT_EQ(p.window<TForm11>(3).Label1.caption(), indicatorText(p.state.ReadingValue[3], "мА"));
    EXPECT_EQ(p.window<TForm11>(4).Label1.fontColor(), clWhite);
}

TEST_F(Readings, AUnitIsShownInFullButComesBackCutToThreeCharacters) {
    Project1& p = start();
    p.window<TForm7>().UnitText(1).typeText("мВатт");
    p.window<TForm7>().UnitText(2).typeText("");
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(50);
    EXPECT_EQ(p.window<TForm11>(0).Label1.caption(), "05,04 мВатт");
    // Saving keeps three character codes per unit, which is where the cut happens; the indicator
    // above used the field's whole text.
    run([&] { p.window<TForm7>().Button1.click(); });
    // Destroys the program, leaving p dangling, so that the next start has to take its units from
    // the file.
    project.reset();
    Project1& again = start();
    EXPECT_EQ(again.window<TForm7>().UnitText(1).text(), "мВа");
    // An empty unit is a stored choice and does not turn back into the default "В".
    EXPECT_EQ(again.window<TForm7>().UnitText(2).text(), "");
    EXPECT_EQ(again.window<TForm7>().UnitText(3).text(), "В");
}

TEST_F(Readings, ClosingSavesTheCalibrationAndOnlyItsOwnFields) {
    Project1& p = start();
    calibrate(1, "5", "1", "100", "0");
    calibrate(2, "letters", "more", "", "x");
    p.window<TForm7>().UnitText(5).typeText("мВ");
    p.window<TForm7>().show();
    run([&] { p.window<TForm7>().onClose(); });  // the close box
    ASSERT_TRUE(fileExists(kSettingsFileName));
    SettingsRecord saved = decodeSettings(readWholeFile(kSettingsFileName));
    EXPECT_EQ(saved.Scale[0], (ChannelScale{5, 1, 100, 0}));
    // Four unusable texts are saved as the default points, although scaling counts such texts as
    // 0.
    EXPECT_EQ(saved.Scale[1], (ChannelScale{10, 0, 10, 0}));
    // One Windows-1251 code per character, м as 236 and В as 194, with 0 in the unused place.
    EXPECT_EQ(saved.UnitCode[4], (std::array<std::int32_t, 3>{236, 194, 0}));
    EXPECT_EQ(saved.UnitCode[0], (std::array<std::int32_t, 3>{194, 0, 0}));

    // What a start with this file shows.
    SettingsRecord other = defaultSettingsRecord();
    // save() writes into a copy of the defaults. Once Scale and UnitCode are carried over to the
    // other record, the two match only if save() left the remaining fields alone.
    SettingsRecord own = other;
    p.window<TForm7>().save(own);
    other.Scale = own.Scale;
    other.UnitCode = own.UnitCode;
    EXPECT_EQ(own, other);

    // The earlier close already wrote the file; without removing it, the check after Button1 would
    // pass even if nothing were saved.
    std::filesystem::remove(kSettingsFileName);
    p.window<TForm7>().show();
    run([&] { p.window<TForm7>().Button1.click(); });  // "ОК"
    EXPECT_TRUE(fileExists(kSettingsFileName));
    EXPECT_FALSE(p.window<TForm7>().visible());
}

TEST_F(Readings, AStoredCalibrationReplacesTheDefaults) {
    SettingsRecord r = defaultSettingsRecord();
    r.Scale[3] = {20, 4, 1.5, -0.25};
    r.UnitCode[3] = {235, 47, 247};  // "л/ч"
    r.FullScaleVolts = 24;
    // Has to come before start(), which fills the window's fields from this file.
    writeSettingsFile(kSettingsFileName, r);
    Project1& p = start();
    EXPECT_EQ(p.window<TForm7>().UpperVolts(4).text(), "20");
    EXPECT_EQ(p.window<TForm7>().LowerVolts(4).text(), "4");
    EXPECT_EQ(p.window<TForm7>().UpperValue(4).text(), "1,5");
    EXPECT_EQ(p.window<TForm7>().LowerValue(4).text(), "-0,25");
    EXPECT_EQ(p.window<TForm7>().UnitText(4).text(), "л/ч");
    EXPECT_EQ(p.window<TForm7>().UpperVolts(1).text(), "10");  // as stored, not the full scale 24
}

TEST_F(Readings, AFailedWriteLeavesTheWindowOpenAndSaysWhy) {
    Project1& p = start();
    std::filesystem::create_directory(kSettingsFileName);  // the file cannot be replaced
    p.window<TForm7>().show();
    run([&] { p.window<TForm7>().Button1.click(); });
    // The window hides only after a successful save, so the typed calibration stays on screen for
    // another try.
    EXPECT_TRUE(p.window<TForm7>().visible());
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_NE(boxView.texts[0].find("ZE_adc.dat"), std::string::npos);
}

TEST_F(Readings, CommandsShowTheWindowAndToggleTheIndicators) {
    Project1& p = start();
    run(p.command("N35Click"));
    EXPECT_TRUE(p.window<TForm7>().visible());
    TForm11* windows[] = {&p.window<TForm11>(0), &p.window<TForm11>(1), &p.window<TForm11>(2),
                          &p.window<TForm11>(3), &p.window<TForm11>(4)};
    // Each indicator is toggled twice, so it ends hidden as it began and both directions are
    // checked.
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(windows[k]->visible());
        run([&] { p.window<TForm1>().IndicatorToggle[static_cast<std::size_t>(k)].click(); });
        EXPECT_TRUE(windows[k]->visible()) << k + 1;
        run([&] { p.window<TForm1>().IndicatorToggle[static_cast<std::size_t>(k)].click(); });
        EXPECT_FALSE(windows[k]->visible()) << k + 1;
    }
}

}  // namespace
}  // namespace zeadc::test

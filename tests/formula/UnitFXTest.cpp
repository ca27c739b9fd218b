/*
 * Drives the formula window through its handlers and checks what each leaves in the fields, in the
 * bytes of the formula file, in the shared state and in the main window's timers. Creation loads
 * the file into five fields, the keypad or a direct setText changes them, Calc turns them into
 * result texts, and Button2Click saves them and closes the window. The saved text is a second copy
 * beside the field, and a key release goes back to it. FormulasChecked links the steps: a mouse
 * release in a formula clears it, and leaving is refused until Button1Click sets it again.
 * Handlers are called inside run(), and message boxes are read back from the fixture.
 */
#include <cmath>
#include <filesystem>
#include <optional>

#include "formula/UnitFX.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/WindowFixture.h"

namespace zeadc::test {
namespace {

std::string cp1251(const std::string& utf8) {
    return utf8ToCp1251(utf8);
}

// The five heads of a new file, with the formulas given, in the file's bytes.
std::string headsFile(const std::vector<std::string>& formulas = {"", "", "", "", ""}) {
    std::string out;
    // formulaPrefix counts from 1 and the list from 0, so a caller's list must hold at least five
    // entries. With "v1" first, the first line is the bytes of "1я формула: v1" and CR LF.
    for (int k = 1; k <= 5; ++k)
        out += cp1251(formulaPrefix(k) + formulas[static_cast<std::size_t>(k - 1)]) + "\r\n";
    return out;
}

// Fixture with the formula window beside the main window and state of the base. The window is a
// member here, so it is built after the base and destroyed before it.
class FormulaEditor : public WindowFixture {
  protected:
    void writeFile(const std::string& bytes) { writeFileAtomic(kFormulasFileName, bytes); }
    std::string fileBytes() const { return readWholeFile(kFormulasFileName); }
    std::array<std::string, 5> formulas() const {
        std::array<std::string, 5> out;
        for (std::size_t k = 0; k < 5; ++k) out[k] = fx.FormulaEdit[k].text();
        return out;
    }
    void focus(Control& c) { fx.setActiveControl(&c); }
    // Clicks the first key of that name, which acts on whatever control has the focus at that
    // moment, so focus() comes first. FAIL leaves only this function: an unknown name is reported,
    // but the calling test runs on.
    void press(const std::string& name) {
        for (auto& key : fx.Keys)
            if (key->name() == name) return run([&] { key->click(); });
        FAIL() << "no key " << name;
    }

    TFormFX fx{ctx};
};

TEST_F(FormulaEditor, FileAtCreationAndAfterLeaving) {
    // Windows-1251 assigns no character to byte 0x98, so it is added raw instead of through
    // cp1251(). It shows that text after the fifth line survives leaving byte for byte.
    const std::string x98("\x98", 1);
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: no file
        std::array<std::string, 5> fields;
        std::string afterCreation;  // bytes of the file after creation
        std::string afterLeaving;   // bytes after "Выход"
    } cases[] = {
        {"missing", std::nullopt, {}, headsFile(), headsFile()},
        {"sin(v1) in F1",
         headsFile({"sin(v1)", "", "", "", ""}),
         {"sin(v1)", "", "", "", ""},
         headsFile({"sin(v1)", "", "", "", ""}),
         headsFile({"sin(v1)", "", "", "", ""})},
        {"abc",
         "abc\r\n" + headsFile().substr(headsFile().find('\n') + 1),
         {},
         "abc\r\n" + headsFile().substr(headsFile().find('\n') + 1),
         headsFile()},
        {"three lines",
         cp1251("1я формула: v1\r\n2я формула: v2\r\nxyz\r\n"),
         {},
         cp1251("1я формула \r\n2я формула \r\n3я формула \r\n4я формула \r\n5я формула \r\n"),
         headsFile()},
        {"seven lines",
         headsFile({"v1", "", "", "", "v5"}) + cp1251("шестая строка") + x98 + "\r\n\r\n",
         {"v1", "", "", "", "v5"},
         headsFile({"v1", "", "", "", "v5"}) + cp1251("шестая строка") + x98 + "\r\n\r\n",
         headsFile({"v1", "", "", "", "v5"}) + cp1251("шестая строка") + x98 + "\r\n\r\n"},
        {"LF endings, no final ending",
         cp1251("1я формула: v1\n2я формула: v2\n3я формула: \n4я формула: \n5я формула: v5"),
         {"v1", "v2", "", "", "v5"},
         cp1251("1я формула: v1\n2я формула: v2\n3я формула: \n4я формула: \n5я формула: v5"),
         headsFile({"v1", "v2", "", "", "v5"})},
        {"CR endings",
         cp1251("1я формула: v1\r2я формула: \r3я формула: \r4я формула: \r5я"),
         {"v1", "", "", "", ""},
         cp1251("1я формула: v1\r2я формула: \r3я формула: \r4я формула: \r5я"),
         headsFile({"v1", "", "", "", ""})},
        {"mixed endings and any head",
         cp1251("ЖЖЖЖЖЖЖЖЖЖЖЖv1*2\r\n\n\r\r\n123456789012v5"),
         {"v1*2", "", "", "", "v5"},
         cp1251("ЖЖЖЖЖЖЖЖЖЖЖЖv1*2\r\n\n\r\r\n123456789012v5"),
         headsFile({"v1*2", "", "", "", "v5"})},
    };
    // Wired as in the program, so leaving restarts the main window's timers.
    fx.wire();
    // One window serves the whole table, so each round first clears what the previous one left.
    // Without emptying the fields, sin(v1) from the second case could still stand in F1 when "abc"
    // expects it blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(kFormulasFileName);
        if (c.file) writeFile(*c.file);
        for (Edit& e : fx.FormulaEdit) e.setText("");
        run([&] { fx.FormCreate(); });
        EXPECT_EQ(formulas(), c.fields);
        EXPECT_EQ(fileBytes(), c.afterCreation);
        // Creation counts as a check, which is why Button2Click below may leave without a
        // Button1Click first.
        EXPECT_EQ(state.FormulasChecked, 1);
        fx.show();
        run([&] { fx.Button2Click(); });
        EXPECT_FALSE(fx.visible());
        EXPECT_EQ(fileBytes(), c.afterLeaving);
    }
    // Looked at once after the loop: neither a missing nor a malformed file raises a message in
    // these cases.
    EXPECT_TRUE(boxView.texts.empty());
}

TEST_F(FormulaEditor, CharacterWithoutWindows1251CodeIsRefusedNamingTheFormula) {
    createAll();
    // Read after creation, because creation itself writes a missing file.
    const std::string before = fileBytes();
    fx.show();
    // U+2713, a check mark, has no Windows-1251 code. The refusal has to come before anything is
    // written, so the file, the open window and the stopped timer stay as they were. Index 1 here
    // is the formula the message calls F2.
    fx.FormulaEdit[1].setText("v1+\u2713");
    run([&] { fx.Button2Click(); });
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("F2"), std::string::npos) << boxTexts()[0];
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(fx.visible());
    EXPECT_FALSE(main.Timer1.enabled());
    // The saved formula is what a key release brings back.
    run([&] { fx.FormulaKeyUp(2); });
    // The refused text did not become the saved one, so the field goes back to the empty formula
    // loaded at creation.
    EXPECT_EQ(fx.FormulaEdit[1].text(), "");
}

TEST_F(FormulaEditor, FileRemovedWhileRunningIsWrittenWholeOnLeaving) {
    createAll();
    fx.FormulaEdit[2].setText("v3");
    // Leaving cannot count on the lines read at creation still being on disk. With no file to
    // update it has to write the five heads anew, the untouched empty formulas included.
    std::filesystem::remove(kFormulasFileName);
    run([&] { fx.Button2Click(); });
    EXPECT_EQ(fileBytes(), headsFile({"", "", "v3", "", ""}));
}

TEST_F(FormulaEditor, KeypadAppendsToTheFocusedFormulaOnly) {
    createAll();
    focus(fx.FormulaEdit[0]);
    for (const char* key : {"SB_Sin", "SB_SkobLev", "SB_V1", "SB_SkobPrav"}) press(key);
    EXPECT_EQ(fx.FormulaEdit[0].text(), "Sin(V1)");

    focus(fx.FormulaEdit[3]);
    for (const char* key : {"SB_CtgH", "SB_SkobLev", "SB_V2", "SB_SkobPrav", "SB_Plus", "SB_1",
                            "SB_Zapyataya", "SB_5", "SB_Stepen", "SB_2"})
        press(key);
    EXPECT_EQ(fx.FormulaEdit[3].text(), "coth(V2)+1,5^2");

    // The keypad's text must also parse, capitals included. With V2 = 2 the fourth formula is
    // coth(2) + 1,5^2, about 1,0373 + 2,25 = 3,2873, so the power binds before the sum and the
    // comma is the decimal separator.
    fx.VEdit[0].setText("0,5");
    fx.VEdit[1].setText("2");
    run([&] { fx.Button1Click(); });
    EXPECT_EQ(fx.ResultEdit[0].text(), floatToStr(std::sin(0.5L)));
    EXPECT_EQ(fx.ResultEdit[3].text(), floatToStr(1.0L / std::tanh(2.0L) + 2.25L));

    press("SB_Clear");
    EXPECT_EQ(fx.FormulaEdit[3].text(), "");
    EXPECT_EQ(fx.FormulaEdit[0].text(), "Sin(V1)");

    // With the focus on a value field, a button or nowhere, the keys change nothing.
    for (Control* c : {static_cast<Control*>(&fx.VEdit[0]), static_cast<Control*>(&fx.Button1),
                       static_cast<Control*>(nullptr)}) {
        // focus() takes a reference, so the case without any focus needs the setter itself.
        fx.setActiveControl(c);
        press("SB_7");
        press("SB_Clear");
    }
    EXPECT_EQ(formulas(), (std::array<std::string, 5>{"Sin(V1)", "", "", "", ""}));
    EXPECT_EQ(fx.VEdit[0].text(), "0,5");
}

TEST_F(FormulaEditor, KeypadHasEveryKeyInItsRow) {
    std::size_t keys = 0;
    for (const auto& row : TFormFX::keypadRows()) keys += row.size();
    // The fixed count catches a key dropped from the row table, which the comparison of the table
    // with the window's keys would miss if both lost it.
    EXPECT_EQ(keys, 42u);
    EXPECT_EQ(fx.Keys.size(), keys);
    for (const auto& key : fx.Keys) {
        const Bounds& b = key->bounds();
        EXPECT_LE(b.left + b.width, TFormFX::kKeypadWidth) << key->name();
        EXPECT_EQ(key->parent(), &fx.Panel1);
    }
}

TEST_F(FormulaEditor, KeyReleaseBringsBackTheSavedFormula) {
    writeFile(headsFile({"", "", "v1-v2", "", ""}));
    createAll();
    // A key release restores the text last loaded or saved, not the text before the key, so typing
    // straight into the field does not last.
    fx.FormulaEdit[2].typeText("v1-v2x");
    run([&] { fx.FormulaKeyUp(3); });
    EXPECT_EQ(fx.FormulaEdit[2].text(), "v1-v2");
    // Keypad work since the last save goes the same way.
    focus(fx.FormulaEdit[2]);
    press("SB_Plus");
    run([&] { fx.FormulaKeyUp(3); });
    EXPECT_EQ(fx.FormulaEdit[2].text(), "v1-v2");
    // After a save the new formula is the one restored.
    press("SB_Plus");
    press("SB_3");
    // The focus is still on the third formula, so the two keys added "+3" to the restored "v1-v2".
    // Leaving makes that the saved text, and the next release brings it back even from an emptied
    // field.
    run([&] { fx.Button2Click(); });
    fx.FormulaEdit[2].typeText("");
    run([&] { fx.FormulaKeyUp(3); });
    EXPECT_EQ(fx.FormulaEdit[2].text(), "v1-v2+3");
}

TEST_F(FormulaEditor, MouseInAFormulaPausesAcquisitionUntilChecked) {
    createAll();
    // Started by hand so that the mouse release has a running timer to stop.
    main.Timer1.setEnabled(true);
    fx.show();
    run([&] { fx.FormulaMouseUp(2); });
    EXPECT_EQ(state.FormulasChecked, 0);
    EXPECT_FALSE(main.Timer1.enabled());
    EXPECT_FALSE(main.Timer2.enabled());

    run([&] { fx.Button2Click(); });
    // Comparing the whole list also proves that the refusal raised just one box.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{TFormFX::kCheckFirstMessage});
    EXPECT_TRUE(fx.visible());
    EXPECT_FALSE(main.Timer1.enabled());

    // A formula that does not parse still counts as checked.
    fx.FormulaEdit[1].setText("sin(");
    run([&] { fx.Button1Click(); });
    EXPECT_EQ(state.FormulasChecked, 1);
    run([&] { fx.Button2Click(); });
    EXPECT_FALSE(fx.visible());
    EXPECT_TRUE(main.Timer1.enabled());
    // This test never started Timer2 itself, so leaving starts both timers instead of only
    // resuming those that ran.
    EXPECT_TRUE(main.Timer2.enabled());
}

TEST_F(FormulaEditor, CalcResults) {
    createAll();
    // The values give v1*v2 = 1,5 * -2 = -3 and sqrt(v4)+v5 = 2 + 1000 = 1002. Division by zero,
    // the root of -2, the logarithm of 0 and text that does not parse all end as "0".
    const std::array<const char*, 5> v = {"1,5", "-2", "0", "4", "1E3"};
    for (std::size_t k = 0; k < 5; ++k) fx.VEdit[k].setText(v[k]);
    struct Case {
        const char* formula;
        std::string result;
    } cases[] = {
        {"v1*v2", floatToStr(-3.0L)},
        {"1/(v1-v1)", "0"},
        {"sqrt(v2)", "0"},
        {"ln(v3)", "0"},
        {"sqrt(v4)+v5", "1002"},
        {"abc", "0"},
        {"2^0,5", floatToStr(std::sqrt(2.0L))},
    };
    for (const auto& c : cases) {
        fx.FormulaEdit[0].setText(c.formula);
        // No case expects 7, so a result that Calc failed to write cannot pass for a fresh one.
        fx.ResultEdit[0].setText("7");
        run([&] { fx.Calc(); });
        EXPECT_EQ(fx.ResultEdit[0].text(), c.result) << c.formula;
        EXPECT_EQ(state.FormulaValue[0], c.result) << c.formula;
    }
    // An empty formula leaves its result as it was.
    fx.ResultEdit[1].setText("12,5");
    run([&] { fx.Calc(); });
    // The state takes its text from the result field even when there was nothing to evaluate.
    EXPECT_EQ(state.FormulaValue[1], "12,5");

    // A value field that is not a number stops Calc before any result changes.
    fx.FormulaEdit[0].setText("v1");
    fx.ResultEdit[0].setText("7");
    // The formula uses only v1, yet the bad third value stops it: the value fields are converted
    // before any formula is evaluated.
    fx.VEdit[2].setText("x");
    run([&] { fx.Calc(); });
    EXPECT_EQ(fx.ResultEdit[0].text(), "7");
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(boxTexts().back(), "'x' is not a valid floating point value");
}

TEST_F(FormulaEditor, UnparsedFormulaFromTicksKeepsOneCountedBox) {
    createAll();
    fx.FormulaEdit[0].setText("sin(");
    fx.FormulaEdit[1].setText("v1+");
    fx.FormulaEdit[2].setText("v1+1");
    for (int i = 0; i < 100; ++i) run([&] { fx.Calc(); });
    ASSERT_EQ(boxTexts(), std::vector<std::string>{TFormulaEvaluator::kFormulaErrorMessage});
    // Two formulas fail in each Calc but the count is 100, not 200, so a box is counted once per
    // Calc. The failures do not stop the third formula, which gives 0 + 1 = 1.
    EXPECT_EQ(boxView.lastRepeat, 100);
    EXPECT_EQ(state.FormulaValue, (std::array<std::string, 5>{"0", "0", "1", "0", "0"}));
    // Once answered, the next failing Calc raises it anew.
    boxes.closed(1);
    run([&] { fx.Calc(); });
    EXPECT_EQ(boxTexts().size(), 2u);
}

TEST_F(FormulaEditor, KeypadSlidesWithoutBlocking) {
    createAll();
    EXPECT_EQ(fx.width(), TFormFX::kNarrowWidth);
    EXPECT_FALSE(fx.Panel1.visible());
    run([&] { fx.Button3Click(); });
    EXPECT_TRUE(fx.Panel1.visible());
    EXPECT_EQ(fx.width(), TFormFX::kNarrowWidth);
    // The slide moves only when the scheduler is advanced, here 100 of width for each 1000. The
    // panel shows before the window widens and hides before it narrows, and the maximum width is
    // checked once the slide has ended.
    scheduler.advance(1000);
    EXPECT_EQ(fx.width(), TFormFX::kNarrowWidth + 100);
    scheduler.advance(1000);
    EXPECT_EQ(fx.width(), TFormFX::kWideWidth);
    EXPECT_EQ(fx.maxWidth(), TFormFX::kWideWidth);
    EXPECT_FALSE(fx.slideRunning());

    run([&] { fx.Button3Click(); });
    EXPECT_FALSE(fx.Panel1.visible());
    scheduler.advance(500);
    EXPECT_EQ(fx.width(), TFormFX::kWideWidth - 50);
    // Pressed again mid-way, it turns back from where it is.
    run([&] { fx.Button3Click(); });
    EXPECT_TRUE(fx.Panel1.visible());
    scheduler.advance(500);
    EXPECT_EQ(fx.width(), TFormFX::kWideWidth);
    EXPECT_FALSE(fx.slideRunning());
    run([&] { fx.Button3Click(); });
    // Slightly more than the 2000 that the full opening took, so the slide has surely finished.
    scheduler.advance(2100);
    EXPECT_EQ(fx.width(), TFormFX::kNarrowWidth);
    EXPECT_EQ(fx.maxWidth(), TFormFX::kNarrowWidth);
    EXPECT_FALSE(fx.Panel1.visible());
}

TEST_F(FormulaEditor, TakesTheApplicationsHintsOnFirstShow) {
    createAll();
    main.hint("Старт");
    EXPECT_EQ(main.StatusBar1.panel(0).text, "Старт");
    fx.show();
    main.hint("Синус");
    EXPECT_EQ(fx.StatusBar1.panel(2).text, "Синус");
    EXPECT_EQ(main.StatusBar1.panel(0).text, "Старт");
    // Leaving hides the window but does not hand the hints back: the next one still goes to this
    // window's status bar.
    run([&] { fx.Button2Click(); });
    main.hint("Стоп");
    EXPECT_EQ(fx.StatusBar1.panel(2).text, "Стоп");
}

}  // namespace
}  // namespace zeadc::test

// Every window of the program against one table of where the shared colours show: what
// each window declares must be exactly its rows, and a colour chosen in the colours
// window must reach every row at once.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppFixture.h"
#include "settings/SettingsRecord.h"
#include "settings/Unit5.h"
#include "window/Window.h"

namespace zeadc::test {
namespace {

using Source = ColourUse::Source;
using Part = ColourUse::Part;

struct Shown {
    std::string form;
    std::string control;  // empty: the window itself
    Source source;
    int channel;  // 1..5 for Source::Channel, else 0
    Part part;
    auto key() const { return std::tie(control, source, channel, part); }
    bool operator<(const Shown& o) const { return key() < o.key(); }
    bool operator==(const Shown& o) const { return key() == o.key(); }
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    static const char* sources[] = {"channel", "grid", "back"};
    return os << s.form << "." << (s.control.empty() ? "(window)" : s.control) << " "
              << sources[static_cast<int>(s.source)] << s.channel
              << (s.part == Part::Font ? " font" : " background");
}

std::string numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Where each shared colour shows, window by window (by form name and control name).
std::vector<Shown> colourTable() {
    std::vector<Shown> t;
    auto channelFonts = [&](const std::string& form, const char* prefix, int first) {
        for (int c = 1; c <= 5; ++c)
            t.push_back({form, numbered(prefix, first + c - 1), Source::Channel, c, Part::Font});
    };
    auto background = [&](const std::string& form, const std::string& control = {}) {
        t.push_back({form, control, Source::Back, 0, Part::Background});
    };

    // Channel colours: the colours window's channel and width labels, the main window's
    // value fields, the inputs window's row labels, the offsets window's names and volts,
    // the alarm window's row captions, each indicator's reading.
    channelFonts("Form5", "Label", 1);
    channelFonts("Form5", "Label", 11);
    channelFonts("Form1", "Edit", 1);
    channelFonts("Form3", "Label", 1);
    channelFonts("Form6", "Label", 1);
    channelFonts("Form6", "Label", 6);
    channelFonts("Form8", "Label", 6);
    channelFonts("Form7", "Label", 2);  // the readings window's channel headers
    for (int c = 1; c <= 5; ++c)
        t.push_back({numbered("Form", 10 + c), "Label1", Source::Channel, c, Part::Font});

    // Grid colour: "Цвет сетки" and the detail-rate window's eight choices.
    t.push_back({"Form5", "Label9", Source::Grid, 0, Part::Font});
    for (int i = 1; i <= 8; ++i)
        t.push_back({"FormDet", numbered("RadioButton", i), Source::Grid, 0, Part::Font});

    // Background: the windows, the main window's value fields, the detail-rate choices.
    for (const char* form :
         {"Form1", "Form2", "Form3", "Form5", "Form6", "Form7", "Form8", "Form10", "Form11",
          "Form12", "Form13", "Form14", "Form15", "FormDet", "FormJournal", "FormMqtt"})
        background(form);
    for (int c = 1; c <= 5; ++c) background("Form1", numbered("Edit", c));
    for (int i = 1; i <= 8; ++i) background("FormDet", numbered("RadioButton", i));
    return t;
}

// Windows that show none of the shared colours.
const std::set<std::string> kNoSharedColour = {"Form4", "Form9", "FormFX", "FormHistory"};

std::set<Shown> declaredBy(Window& w) {
    ColourUses uses;
    w.colourUses(uses);
    std::set<Shown> out;
    for (const ColourUse& u : uses)
        out.insert({w.form().name(), u.control ? u.control->name() : std::string(), u.source,
                    u.source == Source::Channel ? u.channel : 0, u.part});
    return out;
}

Color shownColour(Window& w, const Shown& row) {
    if (row.control.empty()) return w.form().color();
    const Control* c = w.form().findControl(row.control);
    if (!c) throw std::logic_error("no control " + row.control + " in " + row.form);
    return row.part == Part::Font ? c->fontColor() : c->color();
}

class ColourPushTest : public AppFixture {
  protected:
    Window* registered(const std::string& form) {
        for (Window* w : project->windows())
            if (w->form().name() == form) return w;
        return nullptr;
    }
};

TEST_F(ColourPushTest, EveryWindowDeclaresExactlyItsRowsOfTheTable) {
    start();
    const std::vector<Shown> table = colourTable();
    std::set<std::string> tableForms;
    for (const Shown& row : table) tableForms.insert(row.form);
    for (Window* w : project->windows()) {
        const std::string& name = w->form().name();
        std::set<Shown> expected;
        for (const Shown& row : table)
            if (row.form == name) expected.insert(row);
        EXPECT_TRUE(tableForms.count(name) || kNoSharedColour.count(name))
            << name << " is in neither the table nor the list of windows without shared colours";
        EXPECT_EQ(declaredBy(*w), expected) << name;
    }
    std::string unchecked;
    for (const std::string& form : tableForms)
        if (!registered(form)) unchecked += " " + form;
    if (!unchecked.empty()) RecordProperty("not_registered_yet", unchecked);
}

TEST_F(ColourPushTest, AChosenColourReachesEveryRowAtOnce) {
    start();
    TForm5& colours = project->window<TForm5>();
    const Color chosen[] = {rgb(1, 2, 3),    rgb(11, 12, 13), rgb(21, 22, 23), rgb(31, 32, 33),
                            rgb(41, 42, 43), rgb(51, 52, 53), rgb(61, 62, 63)};
    // SpeedButton1..5 channels, 6 background, 7 grid.
    for (int button = 1; button <= 7; ++button) {
        picker.answers.push_back(chosen[button - 1]);
        run([&] { colours.SpeedButtons[static_cast<std::size_t>(button - 1)].click(); });
    }
    auto expected = [&](const Shown& row) {
        if (row.source == Source::Channel) return chosen[row.channel - 1];
        return row.source == Source::Back ? chosen[5] : chosen[6];
    };
    for (const Shown& row : colourTable()) {
        if (Window* w = registered(row.form)) {
            EXPECT_EQ(shownColour(*w, row), expected(row)) << row;
        }
    }
}

// Creation colours every window from what it declares and from nothing else: with a stored
// record of colours no default has, each row of the table shows its stored colour, and no
// other control or window shows any of them.
TEST_F(ColourPushTest, CreationColoursExactlyTheRowsOfTheTableFromTheStoredRecord) {
    SettingsRecord r = defaultSettingsRecord();
    const Color stored[] = {rgb(101, 2, 3),   rgb(111, 12, 13), rgb(121, 22, 23), rgb(131, 32, 33),
                            rgb(141, 42, 43), rgb(151, 52, 53), rgb(161, 62, 63)};
    for (std::size_t k = 0; k < 5; ++k) r.ChannelColor[k] = static_cast<std::int32_t>(stored[k]);
    r.BackColor = static_cast<std::int32_t>(stored[5]);
    r.GridColor = static_cast<std::int32_t>(stored[6]);
    writeSettingsFile(kSettingsFileName, r);
    start();
    const std::vector<Shown> table = colourTable();
    for (const Shown& row : table) {
        Window* w = registered(row.form);
        ASSERT_NE(w, nullptr) << row;
        const Color expected = row.source == Source::Channel ? stored[row.channel - 1]
                               : row.source == Source::Back  ? stored[5]
                                                             : stored[6];
        EXPECT_EQ(shownColour(*w, row), expected) << row;
    }
    const std::set<Color> storedColours(std::begin(stored), std::end(stored));
    auto inTable = [&](const std::string& form, const std::string& control, Part part) {
        for (const Shown& row : table)
            if (row.form == form && row.control == control && row.part == part) return true;
        return false;
    };
    std::vector<std::string> strays;
    auto check = [&](const Form& f, const std::string& control, Part part, Color shown) {
        if (!inTable(f.name(), control, part) && storedColours.count(shown))
            strays.push_back(f.name() + "." + (control.empty() ? "(window)" : control));
    };
    for (Window* w : project->windows()) {
        const Form& f = w->form();
        check(f, "", Part::Background, f.color());
        for (const Control* c : f.controls()) {
            check(f, c->name(), Part::Font, c->fontColor());
            check(f, c->name(), Part::Background, c->color());
        }
    }
    EXPECT_TRUE(strays.empty()) << ::testing::PrintToString(strays);
}

TEST_F(ColourPushTest, ACancelledChoiceChangesNoWindow) {
    start();
    TForm5& colours = project->window<TForm5>();
    std::vector<Color> before;
    for (const Shown& row : colourTable())
        if (Window* w = registered(row.form)) before.push_back(shownColour(*w, row));
    for (int button = 1; button <= 7; ++button)
        run([&] { colours.SpeedButtons[static_cast<std::size_t>(button - 1)].click(); });
    std::vector<Color> after;
    for (const Shown& row : colourTable())
        if (Window* w = registered(row.form)) after.push_back(shownColour(*w, row));
    EXPECT_EQ(after, before);
    EXPECT_EQ(picker.openedWith.size(), 7u);
}

}  // namespace
}  // namespace zeadc::test

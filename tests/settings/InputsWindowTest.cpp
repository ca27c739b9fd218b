/*
 * Drives a five by five matrix of radio buttons in which no two rows may hold the same column.
 * Choosing a column another row holds pushes that row one column on, 5 wrapping to 1, and the push
 * repeats until it reaches the column the clicked row gave up. The fixture counts the selections a
 * click sets off, while the tests compare the resulting columns, captions and tones. Tones are
 * compared with fixed pseudo-random draws, so the number and order of selections matter as much as
 * where the rows end.
 */
#include <gtest/gtest.h>

#include <random>

#include "settings/SettingsWindowFixture.h"
#include "settings/Unit3.h"

namespace zeadc::test {
namespace {

class InputsWindowTest : public SettingsWindowFixture {
  protected:
    InputsWindowTest() {
        createAll();
        // A button that reports being unchecked adds 0, so a row moving between columns counts
        // once.
        for (RadioButton& b : inputs.RadioButtons)
            watches.push_back(b.subscribe([this, &b] { selections += b.checked() ? 1 : 0; }));
    }
    void click(int row, int column) {
        run([&] { inputs.matrix(row, column).setChecked(true); });
    }
    // Entry r - 1 is the column of row r: {2, 3, 4, 5, 1} puts row 5 in column 1.
    std::vector<int> columns() {
        std::vector<int> out;
        for (int r = 1; r <= 5; ++r) out.push_back(inputs.selectedColumn(r));
        return out;
    }
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (const Label& l : inputs.Labels) out.push_back(l.caption());
        return out;
    }

    TForm3 inputs{ctx};
    // Declared after inputs, so destroyed before the buttons they watch.
    std::vector<Subscription> watches;
    int selections = 0;
};

// The tone tests below expect these very draws in this order; another generator or range would
// break them too.
TEST(PseudoRandomTest, UnseededRunDrawsTheSameSequence) {
    PseudoRandom random;
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 6; ++i) draws.push_back(random.next(3000));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{0, 94, 2583, 607, 818, 2014}));
}

TEST_F(InputsWindowTest, StartsWithEveryInputOnAndTheDiagonal) {
    EXPECT_EQ(columns(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"1-й канал", "2-й канал", "3-й канал",
                                                    "4-й канал", "5-й канал"}));
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(inputs.inputOn(k)) << k;
    EXPECT_TRUE(speaker.tones.empty());
    EXPECT_FALSE(inputs.visible());
}

TEST_F(InputsWindowTest, TheTickSeesAnInputSwitchedOff) {
    // The boxes count from 0 and inputOn from 1, so box 2 is input 3.
    run([&] { inputs.CheckBoxes[2].setChecked(false); });
    EXPECT_FALSE(inputs.inputOn(3));
    EXPECT_TRUE(inputs.inputOn(2));
    run([&] { inputs.CheckBoxes[2].setChecked(true); });
    EXPECT_TRUE(inputs.inputOn(3));
}

TEST_F(InputsWindowTest, ColumnTwoOfRowOnePushesEveryRowOnWithFiveTones) {
    click(1, 2);
    EXPECT_EQ(columns(), (std::vector<int>{2, 3, 4, 5, 1}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"2-й канал", "3-й канал", "4-й канал",
                                                    "5-й канал", "1-й канал"}));
    EXPECT_EQ(selections, 5);
    // Five draws, 0 first: the first selection of a run is silent.
    EXPECT_EQ(speaker.tones, (std::vector<Tone>{{94, 50}, {2583, 50}, {607, 50}, {818, 50}}));
}

TEST_F(InputsWindowTest, ColumnFiveOfRowOneWrapsRowFiveToColumnOne) {
    click(1, 5);
    // Row 5 held column 5 and wraps to 1, which row 1 has just left, so the push ends after two
    // selections.
    EXPECT_EQ(columns(), (std::vector<int>{5, 2, 3, 4, 1}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"5-й канал", "2-й канал", "3-й канал",
                                                    "4-й канал", "1-й канал"}));
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(speaker.tones, (std::vector<Tone>{{94, 50}}));
}

TEST_F(InputsWindowTest, TheChosenButtonAgainChangesNothingAndDrawsNothing) {
    click(2, 2);
    EXPECT_EQ(selections, 0);
    EXPECT_TRUE(speaker.tones.empty());
    // The next selection still takes the first draw: silent.
    click(3, 4);
    EXPECT_EQ(speaker.tones.front(), (Tone{94, 50}));
    // Rows 3, 4, 5, 1 and 2 move: five draws, the last 818.
    EXPECT_EQ(inputs.ClickTone, 818u);
}

TEST_F(InputsWindowTest, ClickSequencesEndWithFiveColumnsAndAtMostFiveSelectionsEach) {
    struct Case {
        std::vector<std::pair<int, int>> clicks;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {{{1, 2}, {1, 1}}, {1, 3, 4, 5, 2}},
        {{{5, 1}}, {2, 3, 4, 5, 1}},
        {{{3, 3}}, {1, 2, 3, 4, 5}},
        {{{2, 1}, {4, 1}}, {3, 2, 4, 1, 5}},
        {{{5, 5}, {5, 4}, {5, 3}}, {1, 2, 4, 5, 3}},
    };
    for (const Case& c : cases) {
        // Ascending order matters: once rows 1 to r - 1 are in place, a push from column r ends at
        // the higher column row r gave up and never wraps onto them. From {3, 2, 4, 1, 5} the
        // clicks give {1, 3, 4, 2, 5}, {1, 2, 4, 3, 5}, then the diagonal.
        for (int r = 1; r <= 5; ++r) click(r, r);
        // Back at the diagonal whatever the pushes did on the way.
        ASSERT_EQ(columns(), (std::vector<int>{1, 2, 3, 4, 5}));
        for (auto [row, column] : c.clicks) {
            selections = 0;
            click(row, column);
            EXPECT_LE(selections, 5);
        }
        EXPECT_EQ(columns(), c.columns);
    }
}

TEST_F(InputsWindowTest, ALongRandomWalkKeepsFiveColumnsAndAtMostFiveSelections) {
    // The fixed seed repeats the same walk with a given standard library, so a failing click
    // number can be reproduced.
    std::mt19937 pick(20071);
    std::uniform_int_distribution<int> oneToFive(1, 5);
    for (int i = 0; i < 3000; ++i) {
        const int row = oneToFive(pick);
        const int column = oneToFive(pick);
        selections = 0;
        click(row, column);
        // Five is the limit because the clicked row moves once and each of the other four at most
        // once.
        ASSERT_LE(selections, 5) << "click " << i;
        std::vector<int> seen = columns();
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5})) << "click " << i;
        // The push must stop before it comes round to the clicked row, which keeps the column
        // asked for.
        ASSERT_EQ(inputs.selectedColumn(row), column);
        for (int r = 1; r <= 5; ++r)
            ASSERT_EQ(inputs.Labels[static_cast<std::size_t>(r - 1)].caption(),
                      channelCaption(inputs.selectedColumn(r)));
    }
}

TEST_F(InputsWindowTest, LabelsKeepTheirRowColourAndTheWindowTheBackground) {
    // Every caption changes here, yet the colour goes by row: row 1 now names channel 2 and still
    // has ChannelColor[0].
    click(1, 2);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(inputs.Labels[static_cast<std::size_t>(r - 1)].fontColor(),
                  state.ChannelColor[static_cast<std::size_t>(r - 1)]);
    EXPECT_EQ(inputs.color(), state.BackColor);
}

TEST_F(InputsWindowTest, PlacedLowAndCentred) {
    EXPECT_EQ(inputs.left(), 831);
    EXPECT_EQ(inputs.top(), 1080 - 211 - 60);
}

}  // namespace
}  // namespace zeadc::test

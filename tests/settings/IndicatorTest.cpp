#include <deque>
#include <optional>

#include "app/AppFixture.h"
#include "app/Unit1.h"
#include "settings/Unit11.h"

namespace zeadc::test {
namespace {

class Indicators : public AppFixture {
  protected:
    TForm11& indicator(int c) {
        TForm11* all[] = {&project->window<TForm11>(0), &project->window<TForm11>(1),
                          &project->window<TForm11>(2), &project->window<TForm11>(3),
                          &project->window<TForm11>(4)};
        return *all[c - 1];
    }
};

TEST_F(Indicators, ReadingSizeAndPlacesFollowTheDesktopWidth) {
    struct Case {
        int width;
        int points;
        int left[5];
    } cases[] = {
        {1024, 27, {0, 205, 410, 614, 819}},    // 204.8, 409.6, 614.4, 819.2
        {1280, 34, {0, 256, 512, 768, 1024}},   // 33.68 points
        {1920, 51, {0, 384, 768, 1152, 1536}},  // 50.53 points
        {1330, 35, {0, 266, 532, 798, 1064}},   // 35 points exactly
        {1311, 34, {0, 262, 524, 787, 1049}},   // 34.5 points: halves to even
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        desktop.set({c.width, 768});
        Project1& p = start();
        for (int k = 1; k <= 5; ++k) {
            const TForm11& f = indicator(k);
            EXPECT_EQ(f.Label1.font().size, c.points);
            EXPECT_EQ(f.Label1.font().name, "Courier New");
            EXPECT_TRUE(f.Label1.font().bold);
            EXPECT_EQ(f.left(), c.left[k - 1]) << k;
            EXPECT_EQ(f.top(), p.window<TForm1>().top() + p.window<TForm1>().height()) << k;
        }
        project.reset();
    }
}

TEST_F(Indicators, StandUnderTheMainWindowsFrameThatSpansTheDesktop) {
    desktop.set({1280, 800});
    Project1& p = start();
    TForm1& main = p.window<TForm1>();
    // The window manager frames the main window once it is shown.
    main.setFrame({1, 20, 1, 5}, true);
    EXPECT_EQ(main.left(), 0);
    EXPECT_EQ(main.top(), 0);
    EXPECT_EQ(main.outerWidth(), 1280);
    EXPECT_EQ(main.width(), 1278);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(indicator(k).top(), 387 + 25) << k;
    // Shown, an indicator stays where it first stood, whatever the main frame does then.
    indicator(2).show();
    indicator(2).setFrame({}, true);
    main.setFrame({0, 30, 0, 0}, false);
    EXPECT_EQ(indicator(2).top(), 412);
    EXPECT_EQ(indicator(3).top(), 387 + 30);
}

TEST_F(Indicators, CreatedHiddenOnTopInTheirColours) {
    Project1& p = start();
    for (int k = 1; k <= 5; ++k) {
        const TForm11& f = indicator(k);
        EXPECT_EQ(f.caption(), " канал");
        EXPECT_TRUE(f.stayOnTop());
        EXPECT_FALSE(f.visible());
        EXPECT_EQ(f.Label1.caption(), "00,00");
        EXPECT_EQ(f.Label1.fontColor(), p.state.ChannelColor[static_cast<std::size_t>(k - 1)]);
        EXPECT_EQ(f.color(), clSilver);
    }
}

// The dialog's colour lasts until the next tick; face, size and style stay. The dialog
// opens with its own last choice, not with the label's font.
TEST_F(Indicators, TheFontDialogsChoice) {
    Project1& p = start();
    Font red;
    red.name = "Liberation Serif";
    red.size = 20;
    red.italic = true;
    red.color = clRed;
    fonts.answers = {red, std::nullopt};
    TForm11& f = indicator(2);
    run([&] { f.Label1.onClick(); });
    ASSERT_EQ(fonts.asked.size(), 1u);
    EXPECT_EQ(fonts.asked[0], Font{});  // "MS Sans Serif" 8 pt the first time
    EXPECT_EQ(f.Label1.font(), red);

    run([&] { f.Label1.onClick(); });  // cancelled: nothing changes
    EXPECT_EQ(fonts.asked[1], red);
    EXPECT_EQ(f.Label1.font(), red);

    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(50);
    EXPECT_EQ(f.Label1.fontColor(), clBlue);
    Font kept = red;
    kept.color = clBlue;
    EXPECT_EQ(f.Label1.font(), kept);
    // Another window's dialog has a memory of its own.
    fonts.answers = {std::nullopt};
    run([&] { indicator(3).Label1.onClick(); });
    EXPECT_EQ(fonts.asked[2], Font{});
}

TEST_F(Indicators, HidingAndShowingKeepsPlaceAndFont) {
    Project1& p = start();
    TForm11& f = indicator(4);
    Font big = f.Label1.font();
    big.size = 60;
    f.Label1.setFont(big);
    f.setPosition(300, 500);
    run([&] { p.window<TForm1>().IndicatorToggle[3].click(); });
    run([&] { p.window<TForm1>().IndicatorToggle[3].click(); });
    run([&] { p.window<TForm1>().IndicatorToggle[3].click(); });
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.left(), 300);
    EXPECT_EQ(f.top(), 500);
    EXPECT_EQ(f.Label1.font().size, 60);
}

}  // namespace
}  // namespace zeadc::test

/*
 * Runs timers, event dispatch, controls and forms without a window system or a real clock. A
 * VirtualScheduler moves only when a test advances it, and fires the timers that fall due. Given a
 * dispatcher, it runs them through it, so an exception from a handler ends as a message box or a
 * repeat count in RecordingBoxes. View, boxes, dispatcher, clock and timer are declared in that
 * order because each is built from an earlier one. Controls and forms are watched through
 * subscriptions, which last as long as their tokens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dispatcher.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/Text.h"
#include "platform/Timer.h"

namespace zeadc {
namespace {

// Stands in for the real boxes and keeps what it was asked to show. The id returned is the number
// of boxes opened so far, so the first box is 1; the tests rely on that when they close a box or
// look up its repeats.
struct RecordingBoxes : MessageBoxView {
    int open(BoxKind, const std::string& text) override {
        opened.push_back(text);
        return static_cast<int>(opened.size());
    }
    // Keeps every update, not just the latest, so tests can read the final count from back() or
    // see how many updates came.
    void setRepeatCount(int id, int count) override { repeats.emplace_back(id, count); }
    std::vector<std::string> opened;
    std::vector<std::pair<int, int>> repeats;
};

TEST(Timers, IntervalAndEnabledSemantics) {
    VirtualScheduler clock;
    Timer t(clock, "Timer1", 50, false);
    int fired = 0;
    t.onTimer = [&] { ++fired; };
    // Time passed while disabled does not count: the clock stands at 200 when the timer is
    // enabled, and the first period starts there.
    clock.advance(200);
    EXPECT_EQ(fired, 0);
    t.setEnabled(true);
    clock.advance(120);
    EXPECT_EQ(fired, 2);  // at 250 and 300
    clock.advance(20);    // now 340: next due at 350
    t.setInterval(50);    // same interval: undisturbed
    clock.advance(10);
    EXPECT_EQ(fired, 3);
    t.setInterval(100);  // a new interval restarts the period from now (350)
    // The new period runs from 350 to 450. The clock stops at 449 first, to show that nothing
    // fires early.
    clock.advance(99);
    EXPECT_EQ(fired, 3);
    clock.advance(1);
    EXPECT_EQ(fired, 4);
    // A period of zero or less disarms the timer, although it is still enabled.
    for (int period : {0, -5}) {
        t.setInterval(period);
        EXPECT_FALSE(clock.armed(t)) << period;
    }
}

TEST(Timers, ExpiriesComeInTimeOrder) {
    VirtualScheduler clock;
    std::vector<std::string> order;
    Timer a(clock, "a", 30), b(clock, "b", 20);
    a.onTimer = [&] { order.push_back("a"); };
    b.onTimer = [&] { order.push_back("b"); };
    clock.advance(60);
    // b is due at 20, 40 and 60, a at 30 and 60. Both fall due at 60, where a comes first; it was
    // created first and also last fired earlier, so either rule would give this order.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b", "a", "b"}));
}

TEST(Dispatcher, ErrorsBecomeBoxesAndRepeatsAreCounted) {
    RecordingBoxes view;
    MessageBoxes boxes(view);
    EventDispatcher dispatcher(boxes);
    VirtualScheduler clock(&dispatcher);
    Timer tick(clock, "Timer1", 1);
    int afterThrow = 0;
    tick.onTimer = [&] {
        throw std::runtime_error("'abc' is not a valid integer value");
        ++afterThrow;  // NOLINT: never reached
    };
    // A thousand ticks throw the same text. Only the first opens a box; the others raise its
    // count, which includes the first and so ends at 1000.
    clock.advance(1000);
    ASSERT_EQ(view.opened.size(), 1u);
    EXPECT_EQ(view.opened[0], "'abc' is not a valid integer value");
    ASSERT_FALSE(view.repeats.empty());
    EXPECT_EQ(view.repeats.back(), std::make_pair(1, 1000));
    // Closing the box ends its counting, so the same error on the next tick opens a second one.
    boxes.closed(1);
    clock.advance(1);
    EXPECT_EQ(view.opened.size(), 2u);
    EXPECT_EQ(afterThrow, 0);
}

TEST(Dispatcher, NoTickStartsInsideAnotherTick) {
    RecordingBoxes view;
    MessageBoxes boxes(view);
    EventDispatcher dispatcher(boxes);
    VirtualScheduler clock(&dispatcher);
    Timer tick(clock, "Timer1", 10);
    int depth = 0, maxDepth = 0, runs = 0;
    tick.onTimer = [&] {
        ++depth, ++runs;
        maxDepth = std::max(maxDepth, depth);
        // Further ticks fall due during this nested advance, and none of them may start while the
        // first is running. The test on runs keeps the handler from nesting again if one did.
        if (runs == 1) clock.advance(100);  // a nested event loop, as under a modal box
        --depth;
    };
    clock.advance(10);
    EXPECT_EQ(maxDepth, 1);
    int operatorEvents = 0;
    // Only timers are held back inside a tick. An operator's event must still run there, or a
    // modal box opened by a tick could not be answered.
    dispatcher.runTimer([&] { dispatcher.runEvent([&] { ++operatorEvents; }); });
    EXPECT_EQ(operatorEvents, 1);
}

TEST(Controls, ASubscriptionEndsWithItsTokenAndMayOutliveItsControl) {
    Subscription outliving;
    int notes = 0;
    {
        Label label("Label1");
        Subscription first = label.subscribe([&] { ++notes; });
        {
            Subscription second = label.subscribe([&] { ++notes; });
            label.setCaption("a");
            EXPECT_EQ(notes, 2);
        }
        label.setCaption("b");
        EXPECT_EQ(notes, 3);
        // An observer that ends another's subscription while being told.
        Subscription third = label.subscribe([&] { first.reset(); });
        // first was subscribed before third, so it is told of "c" once more and notes goes from 3
        // to 4. third then ends it, and "d" adds nothing.
        label.setCaption("c");
        label.setCaption("d");
        EXPECT_EQ(notes, 4);
        outliving = label.subscribe([&] { ++notes; });
    }
    // The label is already destroyed here; ending the subscription afterwards must do no harm.
    outliving.reset();
    EXPECT_EQ(notes, 4);
}

// While being told, an observer may end its own subscription, subscribe another (told from
// the next change on), end a subscription its own function holds, or destroy what it watches.
TEST(Controls, ObserversMayChangeTheirListWhileBeingTold) {
    auto label = std::make_unique<Label>("Label1");
    std::vector<std::string> told;
    Subscription self, later;
    bool added = false;
    self = label->subscribe([&] {
        told.push_back("self");
        self.reset();
    });
    Subscription adder = label->subscribe([&] {
        told.push_back("adder");
        // The guard makes this happen once. Without it, each change would replace the subscription
        // in later with a new one.
        if (!added) later = label->subscribe([&] { told.push_back("later"); });
        added = true;
    });
    label->setCaption("a");
    EXPECT_EQ(told, (std::vector<std::string>{"self", "adder"}));
    told.clear();
    label->setCaption("b");
    EXPECT_EQ(told, (std::vector<std::string>{"adder", "later"}));

    auto inner = std::make_shared<Subscription>(label->subscribe([&] { told.push_back("inner"); }));
    Subscription holder = label->subscribe([&told, inner] { told.push_back("holder"); });
    // From here holder's function has the only share of inner. Ending holder destroys that
    // function, and inner's subscription ends with it.
    inner.reset();
    // ender is told after inner and holder, so both still appear for "c". It then ends holder, and
    // through it inner, while the list is being gone through; for "d" both are gone.
    Subscription ender = label->subscribe([&] { holder.reset(); });
    told.clear();
    label->setCaption("c");
    EXPECT_EQ(told, (std::vector<std::string>{"adder", "later", "inner", "holder"}));
    told.clear();
    label->setCaption("d");
    EXPECT_EQ(told, (std::vector<std::string>{"adder", "later"}));

    // The label goes away in the middle of its own notification. The tokens declared above outlive
    // it and must still be destroyed without trouble.
    Subscription destroyer = label->subscribe([&] {
        told.push_back("destroyer");
        label.reset();
    });
    told.clear();
    label->setCaption("e");
    EXPECT_EQ(told, (std::vector<std::string>{"adder", "later", "destroyer"}));
    EXPECT_EQ(label, nullptr);
}

TEST(Controls, NotifyOnlyOnRealChange) {
    Edit edit("Edit1", "000");
    int notes = 0, typed = 0;
    auto subscription = edit.subscribe([&] { ++notes; });
    edit.onChange = [&] { ++typed; };
    // The text is already "000", so nobody is told. Of the two real changes that follow, both
    // reach the subscriber, but only the typed one runs onChange.
    edit.setText("000");
    edit.setText("5");
    edit.typeText("6");
    EXPECT_EQ(notes, 2);
    EXPECT_EQ(typed, 1);

    TrackBar bar("TrackBar1");
    bar.setRange(0, 15);
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    // 20 is limited to 15 and counts as one change; asking for 15 afterwards changes nothing.
    // Unlike the Edit's onChange, this one also runs when code sets the value.
    bar.setPosition(20);
    EXPECT_EQ(bar.position(), 15);
    bar.setPosition(15);
    EXPECT_EQ(changes, 1);

    ComboBox combo("ComboBox2");
    combo.setItems({"110", "9600"});
    combo.setItemIndex(1);
    EXPECT_EQ(combo.text(), "9600");
    // A text that is not among the items is kept, and the index turns to -1 to say that none is
    // selected.
    combo.setText("12345");
    EXPECT_EQ(combo.itemIndex(), -1);
}

// A box set by code (a setting restored at start-up) runs no handler of the operator's; the
// operator's click runs it once for each change it makes.
TEST(Controls, OnlyTheOperatorsClickRunsACheckBoxsHandler) {
    CheckBox box("CheckBox1");
    int clicks = 0, shown = 0;
    box.onClick = [&] { ++clicks; };
    const Subscription watch = box.subscribe([&] { ++shown; });
    box.setChecked(true);
    EXPECT_TRUE(box.checked());
    EXPECT_EQ(clicks, 0);
    box.clickTo(false);
    box.clickTo(false);
    EXPECT_FALSE(box.checked());
    EXPECT_EQ(clicks, 1);
    box.clickTo(true);
    EXPECT_EQ(clicks, 2);
    // The subscriber sees the change made by code and the two clicks that altered the state; the
    // repeated clickTo(false) reaches neither it nor onClick.
    EXPECT_EQ(shown, 3);
}

TEST(Forms, PlacementLowAndCentredWithHalvesToEven) {
    Form f("TForm2", "Настройка COM-порта");
    f.setFixedSize(214, 132);
    f.placeLowCentre(1921, 1080);  // (1921 - 214) / 2 = 853.5 -> 854
    EXPECT_EQ(f.left(), 854);
    EXPECT_EQ(f.top(), 1080 - 132 - 60);
    f.placeLowCentre(1919, 1080);  // 852.5 -> 852
    EXPECT_EQ(f.left(), 852);
    // setFixedSize holds against a later setSize: 500 is asked for and 214 stays.
    f.setSize(500, 500);
    EXPECT_EQ(f.width(), 214);
}

TEST(Forms, PlacementMeasuresTheFrameOnceKnownUntilItSettles) {
    Form f("TForm8", "Настройка сигнализации");
    f.setFixedSize(322, 260);
    f.placeLowCentre(1280, 800);
    EXPECT_EQ(f.left(), 479);  // (1280 - 322) / 2
    EXPECT_EQ(f.top(), 800 - 260 - 60);
    int told = 0;
    const Subscription watch = f.subscribeFrame([&] { ++told; });
    // A guess first, then the frame the window manager drew (odd width: 478.5 -> 478).
    f.setFrame({4, 20, 3, 4}, false);
    // The first and third frame numbers add to the width, 4 + 322 + 3 = 329, and the second and
    // fourth to the height, 20 + 260 + 4 = 284.
    EXPECT_EQ(f.outerWidth(), 329);
    EXPECT_EQ(f.outerHeight(), 284);
    EXPECT_EQ(f.left(), 476);  // 951 / 2 = 475.5 -> 476
    EXPECT_EQ(f.top(), 800 - 284 - 60);
    // The true marks the frame as settled. The window is placed again for an outer width of 1 +
    // 322 + 2 = 325, and (1280 − 325) / 2 = 477.5 goes to the even 478.
    f.setFrame({1, 20, 2, 4}, true);
    EXPECT_EQ(f.left(), 478);  // 957 / 2 = 478.5 -> 478
    EXPECT_EQ(f.top(), 800 - 284 - 60);
    EXPECT_EQ(told, 2);
    // Settled: the same frame again changes nothing; a moved window stays moved.
    f.setFrame({1, 20, 2, 4}, true);
    EXPECT_EQ(told, 2);
    f.setPosition(10, 10);
    // A settled frame that changes later still counts in the outer height, 30 + 260 + 4 = 294, but
    // no longer moves the window from where it was put.
    f.setFrame({1, 30, 2, 4}, true);
    EXPECT_EQ(f.left(), 10);
    EXPECT_EQ(f.top(), 10);
    EXPECT_EQ(f.outerHeight(), 294);
}

TEST(Dispatcher, RepeatLineAgreesInNumber) {
    // Numbers ending in 2, 3 or 4 take "раза", except those ending in 12, 13 or 14; the rest take
    // "раз". Hence 22 and 1003 differ from 12 and 111.
    const std::pair<int, const char*> cases[] = {
        {1, "повторилось 1 раз"},     {2, "повторилось 2 раза"},       {4, "повторилось 4 раза"},
        {5, "повторилось 5 раз"},     {11, "повторилось 11 раз"},      {12, "повторилось 12 раз"},
        {14, "повторилось 14 раз"},   {21, "повторилось 21 раз"},      {22, "повторилось 22 раза"},
        {111, "повторилось 111 раз"}, {1003, "повторилось 1003 раза"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(repeatText(count), text);
}

// A huge number text in a field: the box gets its two ends, short enough to lay out at once,
// and the repeats of the same error are still counted on that box.
TEST(Dispatcher, AHugeTextIsShortenedInItsBox) {
    RecordingBoxes view;
    MessageBoxes boxes(view);
    EventDispatcher d(boxes);
    // The first and last digits differ from the filling, so the checks below can tell that both
    // ends of the 100000 digits survived.
    const std::string digits = "1" + std::string(99998, '2') + "9";
    const std::string message = "'" + digits + "' is not a valid floating point value";
    for (int i = 0; i < 3; ++i) d.runEvent([&] { throw ConversionError(message); });
    ASSERT_EQ(view.opened.size(), 1u);
    const std::string& shown = view.opened[0];
    EXPECT_LT(shown.size(), 300u);
    EXPECT_EQ(shown.rfind("'1222", 0), 0u);
    EXPECT_NE(shown.find("2229' is not a valid floating point value"), std::string::npos);
    EXPECT_NE(shown.find("…"), std::string::npos);
    // Three equal errors: the first opens the box, the second and third each send one update.
    EXPECT_EQ(view.repeats.size(), 2u);

    // Letters are never cut in half, and ordinary texts pass unchanged.
    std::string cyrillic;
    for (int i = 0; i < 500; ++i) cyrillic += "ж";
    const std::string cut = shortenedForBox(cyrillic);
    // Each "ж" takes two bytes, so 120 bytes are 60 whole letters at either end.
    EXPECT_EQ(cut, std::string(cyrillic, 0, 120) + "…" + std::string(cyrillic, 0, 120));
    const std::string path =
        "Не удаётся создать файл \"/home/оператор/zeadc/ZE_adc.dat\". Нет доступа.";
    EXPECT_EQ(shortenedForBox(path), path);
    std::string manyWords;
    for (int i = 0; i < 2000; ++i) manyWords += "слово ";
    // These 12000 characters contain no long word, so it is the length of the whole text that must
    // be limited. The bound is in characters, not bytes, and leaves room for 2000 and an ellipsis.
    EXPECT_LE(utf8Length(shortenedForBox(manyWords)), 2001u);
}

// The operator's "Отмена" stops a handler without a box.
TEST(Dispatcher, ACancelledHandlerStopsSilently) {
    RecordingBoxes view;
    MessageBoxes boxes(view);
    EventDispatcher d(boxes);
    bool after = false;
    d.runEvent([&] {
        throw Cancelled();
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(view.opened.empty());
    EXPECT_EQ(boxes.ask("Записать?"), Answer::Cancel);  // a view that cannot ask says no
}

}  // namespace
}  // namespace zeadc

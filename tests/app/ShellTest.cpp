/*
 * Checks what surrounds the measuring itself: the dated status text, the commands in tool bar,
 * menus and tray, hiding and restoring the main window, the link state, the panel buttons and
 * help. Apart from the date text, which is tested as a plain function, the tests start the whole
 * program, call a window's handler or a named command, and read the effect from the window or from
 * the doubles for shell, port, scheduler and canvas. The shell double lists its calls in order, so
 * back() is the latest one. Time passes only when a test advances the scheduler.
 */
#include "AppFixture.h"
#include "app/Unit1.h"
#include "device/Unit2.h"
#include "window/Commands.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

namespace zeadc::test {
namespace {

TEST(DateLine, RussianDateWithWeekday) {
    // The last field is the weekday counted from Sunday as 1: Monday 1 January 2007 carries 2, and
    // Sunday 2 July 2023 carries 1.
    struct Case {
        DateTime when;
        const char* text;
    } cases[] = {
        {{2007, 1, 1, 0, 0, 0, 0, 2}, "Сегодня 1 января 2007 года, понедельник"},
        {{2026, 12, 15, 0, 0, 0, 0, 3}, "Сегодня 15 декабря 2026 года, вторник"},
        {{2024, 2, 29, 0, 0, 0, 0, 5}, "Сегодня 29 февраля 2024 года, четверг"},
        {{2023, 7, 2, 0, 0, 0, 0, 1}, "Сегодня 2 июля 2023 года, воскресенье"},
    };
    for (const auto& c : cases) {
        // Checks the table against the calendar first, so that dateLine is not tested with a
        // weekday the date cannot have.
        EXPECT_EQ(c.when.weekday, weekdayOf(c.when.year, c.when.month, c.when.day));
        EXPECT_EQ(dateLine(c.when), c.text);
    }
}

class Shell : public AppFixture {};

bool inLayout(const std::string& name) {
    const CommandLayout& layout = commandLayout();
    auto in = [&](const std::vector<std::string_view>& items) {
        return std::find(items.begin(), items.end(), name) != items.end();
    };
    return in(layout.toolBar) || in(layout.tray) ||
           std::any_of(layout.menus.begin(), layout.menus.end(),
                       [&](const MenuLayout& m) { return in(m.items); });
}

// The program's own commands in their order; commands of windows the layout does not name
// may stand among them, and are left out here.
TEST_F(Shell, MenusToolBarAndTrayInTheirOrder) {
    const CommandSet& commands = start().commands();
    // `field` is a pointer to a member, so one lambda reads tool hints, menu items and tray items.
    // A null entry is a separator: it becomes "-" and is kept, while a command outside the layout
    // is skipped.
    auto captions = [](const std::vector<const CommandDeclaration*>& items, auto field) {
        std::vector<std::string> out;
        for (const CommandDeclaration* c : items)
            if (!c || inLayout(c->name)) out.emplace_back(c ? (*c).*field : "-");
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(captions(commands.toolBar(), &CommandDeclaration::toolHint),
              (V{"Старт", "Стоп", "Настройка порта", "Настройка входов", "Настройка выходов",
                 "Настройка цвета", "Эмуляция ( вкл / выкл )", "Просмотр из файла",
                 "Сохранить график в файл", "Печать с экрана", "Смещения (корректировка)",
                 "Настройка показаний", "Сигнализация", "Свернуть в трей", "Справка", "Об авторах",
                 "Выход"}));
    const auto& menus = commands.menus();
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].title, "Измерения");
    EXPECT_EQ(captions(menus[0].items, &CommandDeclaration::menuItem),
              (V{"Старт", "Стоп", "-", "Сохранить", "Просмотр", "Печать", "-", "Выход"}));
    EXPECT_EQ(menus[1].title, "Настройка");
    EXPECT_EQ(captions(menus[1].items, &CommandDeclaration::menuItem),
              (V{"COM-порт", "Входы", "Выходы", "Эмуляция", "Смещения", "Показания", "Сигнализация",
                 "Детализация"}));
    EXPECT_EQ(menus[2].title, "Индикаторы");
    // The five channel captions are the same text, so this comparison fixes their number and their
    // place after the window commands; the pictures checked below tell the channels apart.
    EXPECT_EQ(
        captions(menus[2].items, &CommandDeclaration::menuItem),
        (V{"Главное окно", "Свернуть окно", " канал", " канал", " канал", " канал", " канал"}));
    EXPECT_EQ(menus[3].title, "Помощь");
    EXPECT_EQ(captions(menus[3].items, &CommandDeclaration::menuItem),
              (V{"Справка", "О программе"}));
    EXPECT_EQ(captions(commands.tray(), &CommandDeclaration::trayItem),
              (V{"Выход", "-", "канал", "канал", "канал", "канал", "канал", "-", "Стоп", "Старт",
                 "-", "Развернуть"}));
    // The indicator toggles in channel order, each with its own picture.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(commands.get(indicatorCommand(k)).glyph, "Channel" + std::to_string(k));
}

// Every declared command has its handler and stands somewhere.
TEST_F(Shell, EveryCommandHasItsHandlerAndItsPlace) {
    Project1& p = start();
    // Holds addresses, so a command counts as placed only when the tool bar, the tray or a menu
    // points at the very object that all() lists. Null separators get in as well and match
    // nothing.
    std::set<const CommandDeclaration*> placed(p.commands().toolBar().begin(),
                                               p.commands().toolBar().end());
    placed.insert(p.commands().tray().begin(), p.commands().tray().end());
    for (const CommandSet::Menu& menu : p.commands().menus())
        placed.insert(menu.items.begin(), menu.items.end());
    for (const CommandDeclaration& c : p.commands().all()) {
        EXPECT_TRUE(bool(p.command(c.name))) << c.name;
        EXPECT_TRUE(placed.count(&c)) << c.name;
    }
    // An unknown name throws instead of giving back an empty handler, so a mistyped command cannot
    // pass unnoticed.
    EXPECT_THROW(p.command("N99Click"), std::logic_error);
}

TEST_F(Shell, TrayHideRestoreAndMenu) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N7Click(); });
    EXPECT_TRUE(shell.trayShown);
    EXPECT_FALSE(p.window<TForm1>().visible());
    run([&] { p.window<TForm1>().TrayCallback(517); });  // right click: menu at the cursor
    EXPECT_EQ(shell.calls.back(), "menu@100,200");
    EXPECT_FALSE(p.window<TForm1>().visible());
    run([&] { p.window<TForm1>().TrayCallback(512); });  // mouse move: nothing
    EXPECT_FALSE(p.window<TForm1>().visible());
    // Either message brings the window back and takes the icon away. Each pass ends by hiding it
    // again, which sets up the next message and, after the loop, the `razvern` command.
    for (int message : {514, 515}) {
        run([&] { p.window<TForm1>().TrayCallback(message); });
        EXPECT_TRUE(p.window<TForm1>().visible());
        EXPECT_FALSE(shell.trayShown);
        run([&] { p.window<TForm1>().N7Click(); });
    }
    run([&] { p.command("razvern")(); });
    EXPECT_TRUE(p.window<TForm1>().visible());
    EXPECT_FALSE(p.window<TForm1>().inTray());
}

TEST_F(Shell, WithoutATrayHidingMinimisesInstead) {
    // With no tray there would be no icon to bring a hidden window back, so N7Click must leave it
    // visible and only minimise it.
    shell.trayAvailable = false;
    Project1& p = start();
    run([&] { p.window<TForm1>().N7Click(); });
    EXPECT_EQ(shell.calls.back(), "minimize");
    EXPECT_TRUE(p.window<TForm1>().visible()) << "a hidden, minimised window could not be reached";
    run([&] { p.window<TForm1>().razvern(); });
    EXPECT_TRUE(p.window<TForm1>().visible());
    EXPECT_EQ(shell.calls.back(), "restore");
}

TEST_F(Shell, HintStatusAndDateLine) {
    Project1& p = start();
    // The text set on the COM-port window is shown by the main window behind a fixed prefix, while
    // the hint goes to a panel of its own.
    p.window<TForm2>().setLinkStatus("Идёт обмен");
    run([&] { p.window<TForm1>().ApplicationEvents1Hint("Старт"); });
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(0).text, "Старт");
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Идёт обмен");
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(8).text,
              "Сегодня 1 января 2007 года, понедельник");
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panelCount(), 9u);
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).width, 200);
}

// With the mouse still, a silent device must not go on showing "Идёт обмен".
TEST_F(Shell, LinkStateShowsAsItChangesWithoutAnyHint) {
    Project1& p = start();
    port.open();
    run([&] { p.window<TForm1>().N2Click(); });
    port.arrive(std::string("\x01\x02", 2));
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Идёт обмен");
    // No more bytes come. The wait is computed from the port's baud setting, so the test needs no
    // fixed number of milliseconds.
    scheduler.advance(replyTimeoutMs(port.baudIndex()));
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Нет связи");
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(0).text, "") << "no hint came";
    run([&] { p.window<TForm1>().N23Click(); });
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Эмуляция");
}

TEST_F(Shell, SwitchesAndHelp) {
    Project1& p = start();
    EXPECT_FALSE(p.window<TForm1>().RecordingOn());
    p.window<TForm1>().Panel4.onClick();
    EXPECT_TRUE(p.window<TForm1>().RecordingOn());
    p.window<TForm1>().Panel5.onMouseDown();
    EXPECT_EQ(p.window<TForm1>().Panel5.bevelOuter(), Bevel::Lowered);
    p.window<TForm1>().Panel5.onMouseUp();
    EXPECT_EQ(p.window<TForm1>().Panel5.bevelOuter(), Bevel::Raised);
    // Empties the record first, so a fill found afterwards can only come from the click.
    canvas.clear();
    p.window<TForm1>().Panel5.onClick();  // clears the chart at once
    EXPECT_FALSE(canvas.fills().empty());
    run([&] { p.window<TForm1>().N17Click(); });
    EXPECT_EQ(shell.calls.back(), std::string("help:") + kHelpFile);
}

}  // namespace
}  // namespace zeadc::test

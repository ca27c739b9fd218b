#include "AppFixture.h"
#include "window/Commands.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace zeadc::test {
namespace {

TEST(DateLine, RussianDateWithWeekday) {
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
        EXPECT_EQ(c.when.weekday, weekdayOf(c.when.year, c.when.month, c.when.day));
        EXPECT_EQ(dateLine(c.when), c.text);
    }
}

TEST(CommandTable, MenusToolBarAndTrayInTheirOrder) {
    auto captions = [](const std::vector<Command>& commands, auto field) {
        std::vector<std::string> out;
        for (Command c : commands) out.emplace_back(c == Command::Separator ? "-" : info(c).*field);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(captions(toolBar(), &CommandInfo::toolHint),
              (V{"Старт", "Стоп", "Настройка порта", "Настройка входов", "Настройка выходов",
                 "Настройка цвета", "Эмуляция ( вкл / выкл )", "Просмотр из файла",
                 "Сохранить график в файл", "Печать с экрана", "Смещения (корректировка)",
                 "Настройка показаний", "Сигнализация", "Свернуть в трей", "Справка", "Об авторах",
                 "Выход"}));
    ASSERT_EQ(mainMenu().size(), 4u);
    EXPECT_EQ(mainMenu()[0].title, "Измерения");
    EXPECT_EQ(captions(mainMenu()[0].items, &CommandInfo::menuItem),
              (V{"Старт", "Стоп", "-", "Сохранить", "Просмотр", "Печать", "-", "Выход"}));
    EXPECT_EQ(captions(mainMenu()[1].items, &CommandInfo::menuItem),
              (V{"COM-порт", "Входы", "Выходы", "Эмуляция", "Смещения", "Показания", "Сигнализация",
                 "Детализация", "Публикация MQTT"}));
    EXPECT_EQ(
        captions(mainMenu()[2].items, &CommandInfo::menuItem),
        (V{"Главное окно", "Свернуть окно", " канал", " канал", " канал", " канал", " канал"}));
    EXPECT_EQ(captions(mainMenu()[3].items, &CommandInfo::menuItem), (V{"Справка", "О программе"}));
    EXPECT_EQ(captions(trayMenu(), &CommandInfo::trayItem),
              (V{"Выход", "-", "канал", "канал", "канал", "канал", "канал", "-", "Стоп", "Старт",
                 "-", "Развернуть"}));
}

TEST(CommandTable, RowsFollowTheEnum) {
    ASSERT_EQ(commandTable().size(), static_cast<std::size_t>(Command::Count));
    for (std::size_t i = 0; i < commandTable().size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(commandTable()[i].command), i)
            << commandTable()[i].handler;
}

class Shell : public AppFixture {};

// Every command has exactly one handler, unless its window is listed as not built yet;
// offering one twice stops start-up.
TEST_F(Shell, EveryCommandHasItsHandlerOrIsVisiblyNotBuiltYet) {
    Project1& p = start();
    for (const CommandInfo& c : commandTable()) {
        const bool notBuilt =
            std::find(std::begin(kCommandsNotBuiltYet), std::end(kCommandsNotBuiltYet),
                      c.command) != std::end(kCommandsNotBuiltYet);
        EXPECT_NE(bool(p.command(c.command)), notBuilt) << c.handler;
    }
    CommandHandlers handlers;
    handlers.offer(Command::N2Click, [] {});
    EXPECT_THROW(handlers.offer(Command::N2Click, [] {}), std::logic_error);
}

// A command no window offers stops start-up by its name, unless it is listed as not built yet.
TEST(CommandHandlers, ACommandOfferedByNoWindowIsNamed) {
    CommandHandlers handlers;
    for (const CommandInfo& c : commandTable())
        if (c.command != Command::N38Click) handlers.offer(c.command, [] {});
    try {
        handlers.checkEveryCommandOffered({});
        ADD_FAILURE() << "a command offered by no window went unnoticed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("N38Click"), std::string::npos) << e.what();
    }
    const Command notBuiltYet[] = {Command::N38Click};
    EXPECT_NO_THROW(handlers.checkEveryCommandOffered(notBuiltYet));
}

TEST_F(Shell, TrayHideRestoreAndMenu) {
    Project1& p = start();
    run([&] { p.Form1.N7Click(); });
    EXPECT_TRUE(shell.trayShown);
    EXPECT_FALSE(p.Form1.visible());
    run([&] { p.Form1.TrayCallback(517); });  // right click: menu at the cursor
    EXPECT_EQ(shell.calls.back(), "menu@100,200");
    EXPECT_FALSE(p.Form1.visible());
    run([&] { p.Form1.TrayCallback(512); });  // mouse move: nothing
    EXPECT_FALSE(p.Form1.visible());
    for (int message : {514, 515}) {
        run([&] { p.Form1.TrayCallback(message); });
        EXPECT_TRUE(p.Form1.visible());
        EXPECT_FALSE(shell.trayShown);
        run([&] { p.Form1.N7Click(); });
    }
    run([&] { p.command(Command::razvern)(); });
    EXPECT_TRUE(p.Form1.visible());
    EXPECT_FALSE(p.Form1.inTray());
}

TEST_F(Shell, WithoutATrayHidingMinimisesInstead) {
    shell.trayAvailable = false;
    Project1& p = start();
    run([&] { p.Form1.N7Click(); });
    EXPECT_EQ(shell.calls.back(), "minimize");
    EXPECT_TRUE(p.Form1.visible()) << "a hidden, minimised window could not be reached";
    run([&] { p.Form1.razvern(); });
    EXPECT_TRUE(p.Form1.visible());
    EXPECT_EQ(shell.calls.back(), "restore");
}

TEST_F(Shell, HintStatusAndDateLine) {
    Project1& p = start();
    p.Form2.setLinkStatus("Идёт обмен");
    run([&] { p.Form1.ApplicationEvents1Hint("Старт"); });
    EXPECT_EQ(p.Form1.StatusBar1.panel(0).text, "Старт");
    EXPECT_EQ(p.Form1.StatusBar1.panel(1).text, "Состояние: Идёт обмен");
    EXPECT_EQ(p.Form1.StatusBar1.panel(8).text, "Сегодня 1 января 2007 года, понедельник");
    EXPECT_EQ(p.Form1.StatusBar1.panelCount(), 9u);
    EXPECT_EQ(p.Form1.StatusBar1.panel(1).width, 200);
}

// With the mouse still, a silent device must not go on showing "Идёт обмен".
TEST_F(Shell, LinkStateShowsAsItChangesWithoutAnyHint) {
    Project1& p = start();
    port.open();
    run([&] { p.Form1.N2Click(); });
    port.arrive(std::string("\x01\x02", 2));
    EXPECT_EQ(p.Form1.StatusBar1.panel(1).text, "Состояние: Идёт обмен");
    scheduler.advance(replyTimeoutMs(port.baudIndex()));
    EXPECT_EQ(p.Form1.StatusBar1.panel(1).text, "Состояние: Нет связи");
    EXPECT_EQ(p.Form1.StatusBar1.panel(0).text, "") << "no hint came";
    run([&] { p.Form1.N23Click(); });
    EXPECT_EQ(p.Form1.StatusBar1.panel(1).text, "Состояние: Эмуляция");
}

TEST_F(Shell, SwitchesAndHelp) {
    Project1& p = start();
    EXPECT_FALSE(p.Form1.RecordingOn());
    p.Form1.Panel4.onClick();
    EXPECT_TRUE(p.Form1.RecordingOn());
    p.Form1.Panel5.onMouseDown();
    EXPECT_EQ(p.Form1.Panel5.bevelOuter(), Bevel::Lowered);
    p.Form1.Panel5.onMouseUp();
    EXPECT_EQ(p.Form1.Panel5.bevelOuter(), Bevel::Raised);
    canvas.clear();
    p.Form1.Panel5.onClick();  // clears the chart at once
    EXPECT_FALSE(canvas.fills().empty());
    run([&] { p.Form1.N17Click(); });
    EXPECT_EQ(shell.calls.back(), std::string("help:") + kHelpFile);
}

}  // namespace
}  // namespace zeadc::test

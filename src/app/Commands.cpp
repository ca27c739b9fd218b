/*
 * Holds the command texts in one table and describes the main menu, the tool bar and the tray menu
 * as lists of command ids. A list decides only order and grouping; captions, hints and picture
 * names are looked up by id through info. Each list is built on the first call and lives until the
 * program ends, so the returned references stay valid.
 */
#include "app/Commands.h"

#include <stdexcept>

namespace zeadc {

using C = Command;

// The order of the rows matters: info uses a command's numeric value as its row number, so rows
// must follow the order of the Command enumeration. A row inserted in one place only would shift
// the texts of all commands after it.
const std::vector<CommandInfo>& commandTable() {
    static const std::vector<CommandInfo> table = {
        {C::N2Click, "N2Click", "Старт", "Старт", "Старт", "start"},
        {C::N3Click, "N3Click", "Стоп", "Стоп", "Стоп", "stop"},
        {C::N5Click, "N5Click", "Сохранить", "Сохранить график в файл", "", "save"},
        {C::N8Click, "N8Click", "Просмотр", "Просмотр из файла", "", "view"},
        {C::N9Click, "N9Click", "Печать", "Печать с экрана", "", "print"},
        {C::N11Click, "N11Click", "Выход", "Выход", "Выход", "exit"},
        {C::COM1Click, "COM1Click", "COM-порт", "Настройка порта", "", "port"},
        {C::N13Click, "N13Click", "Входы", "Настройка входов", "", "inputs"},
        {C::N37Click, "N37Click", "Выходы", "Настройка выходов", "", "outputs"},
        {C::N23Click, "N23Click", "Эмуляция", "Эмуляция ( вкл / выкл )", "", "emulation"},
        {C::N6Click, "N6Click", "Смещения", "Смещения (корректировка)", "", "offsets"},
        {C::N35Click, "N35Click", "Показания", "Настройка показаний", "", "readings"},
        {C::N36Click, "N36Click", "Сигнализация", "Сигнализация", "", "alarm"},
        {C::N38Click, "N38Click", "Детализация", "", "", "detail"},
        {C::N22Click, "N22Click", "Главное окно", "Настройка цвета", "", "colours"},
        {C::N7Click, "N7Click", "Свернуть окно", "Свернуть в трей", "", "tray"},
        {C::N15Click, "N15Click", " канал", "Вкл/Выкл 1-й индикатор", "канал", "channel1"},
        {C::N21Click, "N21Click", " канал", "Вкл/Выкл 2-й индикатор", "канал", "channel2"},
        {C::N31Click, "N31Click", " канал", "Вкл/Выкл 3-й индикатор", "канал", "channel3"},
        {C::N41Click, "N41Click", " канал", "Вкл/Выкл 4-й индикатор", "канал", "channel4"},
        {C::N51Click, "N51Click", " канал", "Вкл/Выкл 5-й индикатор", "канал", "channel5"},
        {C::N17Click, "N17Click", "Справка", "Справка", "", "help"},
        {C::N18Click, "N18Click", "О программе", "Об авторах", "", "about"},
        {C::razvern, "razvern", "", "", "Развернуть", "restore"},
    };
    return table;
}

const CommandInfo& info(Command c) {
    const auto i = static_cast<std::size_t>(c);
    // The 24 rows have the numbers 0 to 23, so 24 already throws. A negative value becomes a huge
    // unsigned one and is caught by the same test. The id stored in the row is not compared.
    if (i >= commandTable().size()) throw std::out_of_range("not a command");
    return commandTable()[i];
}

// Separator is a mark in the lists and has no row in the table, so code walking a menu must test
// for it before asking for texts. The five channel items share one caption and differ in their
// hints and picture names. razvern appears in no main menu.
const std::vector<MenuInfo>& mainMenu() {
    constexpr C sep = C::Separator;
    static const std::vector<MenuInfo> menus = {
        {"Измерения",
         {C::N2Click, C::N3Click, sep, C::N5Click, C::N8Click, C::N9Click, sep, C::N11Click}},
        {"Настройка",
         {C::COM1Click, C::N13Click, C::N37Click, C::N23Click, C::N6Click, C::N35Click, C::N36Click,
          C::N38Click}},
        {"Индикаторы",
         {C::N22Click, C::N7Click, C::N15Click, C::N21Click, C::N31Click, C::N41Click,
          C::N51Click}},
        {"Помощь", {C::N17Click, C::N18Click}},
    };
    return menus;
}

// Position matters as well as order: the last three buttons, help, about and exit, form the
// right-hand group. A new button for the left group therefore goes before N17Click. N38Click has
// no hint in the table and no button here.
const std::vector<Command>& toolBar() {
    // The indicator toggles are the field panel's small buttons, not tool bar buttons.
    static const std::vector<Command> buttons = {
        C::N2Click,  C::N3Click, C::COM1Click, C::N13Click, C::N37Click, C::N22Click,
        C::N23Click, C::N8Click, C::N5Click,   C::N9Click,  C::N6Click,  C::N35Click,
        C::N36Click, C::N7Click, C::N17Click,  C::N18Click, C::N11Click};
    return buttons;
}

// Every command listed here needs a tray caption in its table row, otherwise its item would have
// no text. The tray has its own order: exit comes first, and N3Click stands above N2Click.
const std::vector<Command>& trayMenu() {
    constexpr C sep = C::Separator;
    static const std::vector<Command> items = {C::N11Click, sep,         C::N15Click, C::N21Click,
                                               C::N31Click, C::N41Click, C::N51Click, sep,
                                               C::N3Click,  C::N2Click,  sep,         C::razvern};
    return items;
}

}  // namespace zeadc

#include "app/Commands.h"

namespace zeadc {

const std::vector<CommandInfo>& commandTable() {
    static const std::vector<CommandInfo> table = {
        {"N2Click", "Старт", "Старт", "Старт", "start"},
        {"N3Click", "Стоп", "Стоп", "Стоп", "stop"},
        {"N5Click", "Сохранить", "Сохранить график в файл", "", "save"},
        {"N8Click", "Просмотр", "Просмотр из файла", "", "view"},
        {"N9Click", "Печать", "Печать с экрана", "", "print"},
        {"N11Click", "Выход", "Выход", "Выход", "exit"},
        {"COM1Click", "COM-порт", "Настройка порта", "", "port"},
        {"N13Click", "Входы", "Настройка входов", "", "inputs"},
        {"N37Click", "Выходы", "Настройка выходов", "", "outputs"},
        {"N23Click", "Эмуляция", "Эмуляция ( вкл / выкл )", "", "emulation"},
        {"N6Click", "Смещения", "Смещения (корректировка)", "", "offsets"},
        {"N35Click", "Показания", "Настройка показаний", "", "readings"},
        {"N36Click", "Сигнализация", "Сигнализация", "", "alarm"},
        {"N38Click", "Детализация", "", "", "detail"},
        {"N22Click", "Главное окно", "Настройка цвета", "", "colours"},
        {"N7Click", "Свернуть окно", "Свернуть в трей", "", "tray"},
        {"N15Click", " канал", "Вкл/Выкл 1-й индикатор", "канал", "channel1"},
        {"N21Click", " канал", "Вкл/Выкл 2-й индикатор", "канал", "channel2"},
        {"N31Click", " канал", "Вкл/Выкл 3-й индикатор", "канал", "channel3"},
        {"N41Click", " канал", "Вкл/Выкл 4-й индикатор", "канал", "channel4"},
        {"N51Click", " канал", "Вкл/Выкл 5-й индикатор", "канал", "channel5"},
        {"N17Click", "Справка", "Справка", "", "help"},
        {"N18Click", "О программе", "Об авторах", "", "about"},
        {"razvern", "", "", "Развернуть", "restore"},
    };
    return table;
}

const CommandInfo* findCommand(std::string_view handler) {
    for (const auto& c : commandTable())
        if (c.handler == handler) return &c;
    return nullptr;
}

const std::vector<MenuInfo>& mainMenu() {
    static const std::vector<MenuInfo> menus = {
        {"Измерения",
         {"N2Click", "N3Click", "-", "N5Click", "N8Click", "N9Click", "-", "N11Click"}},
        {"Настройка",
         {"COM1Click", "N13Click", "N37Click", "N23Click", "N6Click", "N35Click", "N36Click",
          "N38Click"}},
        {"Индикаторы",
         {"N22Click", "N7Click", "N15Click", "N21Click", "N31Click", "N41Click", "N51Click"}},
        {"Помощь", {"N17Click", "N18Click"}},
    };
    return menus;
}

const std::vector<std::string_view>& toolBar() {
    // The indicator toggles are the field panel's small buttons, not tool bar buttons.
    static const std::vector<std::string_view> buttons = {
        "N2Click",  "N3Click", "COM1Click", "N13Click", "N37Click", "N22Click",
        "N23Click", "N8Click", "N5Click",   "N9Click",  "N6Click",  "N35Click",
        "N36Click", "N7Click", "N17Click",  "N18Click", "N11Click"};
    return buttons;
}

const std::vector<std::string_view>& trayMenu() {
    static const std::vector<std::string_view> items = {
        "N11Click", "-", "N15Click", "N21Click", "N31Click", "N41Click",
        "N51Click", "-", "N3Click",  "N2Click",  "-",        "razvern"};
    return items;
}

}  // namespace zeadc

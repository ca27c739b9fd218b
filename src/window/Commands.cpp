#include "window/Commands.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "window/Window.h"

namespace zeadc {

using C = Command;
using G = Glyph;

const std::vector<CommandInfo>& commandTable() {
    static const std::vector<CommandInfo> table = {
        {C::N2Click, "N2Click", "Старт", "Старт", "Старт", G::Start},
        {C::N3Click, "N3Click", "Стоп", "Стоп", "Стоп", G::Stop},
        {C::N5Click, "N5Click", "Сохранить", "Сохранить график в файл", "", G::Save},
        {C::N8Click, "N8Click", "Просмотр", "Просмотр из файла", "", G::View},
        {C::N9Click, "N9Click", "Печать", "Печать с экрана", "", G::Print},
        {C::N11Click, "N11Click", "Выход", "Выход", "Выход", G::Exit},
        {C::COM1Click, "COM1Click", "COM-порт", "Настройка порта", "", G::Port},
        {C::N13Click, "N13Click", "Входы", "Настройка входов", "", G::Inputs},
        {C::N37Click, "N37Click", "Выходы", "Настройка выходов", "", G::Outputs},
        {C::N23Click, "N23Click", "Эмуляция", "Эмуляция ( вкл / выкл )", "", G::Emulation},
        {C::N6Click, "N6Click", "Смещения", "Смещения (корректировка)", "", G::Offsets},
        {C::N35Click, "N35Click", "Показания", "Настройка показаний", "", G::Readings},
        {C::N36Click, "N36Click", "Сигнализация", "Сигнализация", "", G::Alarm},
        {C::N38Click, "N38Click", "Детализация", "", "", G::Detail},
        {C::NMqttClick, "NMqttClick", "Публикация MQTT", "", "", G::Publish},
        {C::N22Click, "N22Click", "Главное окно", "Настройка цвета", "", G::Colours},
        {C::N7Click, "N7Click", "Свернуть окно", "Свернуть в трей", "", G::Tray},
        {C::N15Click, "N15Click", " канал", "Вкл/Выкл 1-й индикатор", "канал", G::Channel1},
        {C::N21Click, "N21Click", " канал", "Вкл/Выкл 2-й индикатор", "канал", G::Channel2},
        {C::N31Click, "N31Click", " канал", "Вкл/Выкл 3-й индикатор", "канал", G::Channel3},
        {C::N41Click, "N41Click", " канал", "Вкл/Выкл 4-й индикатор", "канал", G::Channel4},
        {C::N51Click, "N51Click", " канал", "Вкл/Выкл 5-й индикатор", "канал", G::Channel5},
        {C::N17Click, "N17Click", "Справка", "Справка", "", G::Help},
        {C::N18Click, "N18Click", "О программе", "Об авторах", "", G::About},
        {C::razvern, "razvern", "", "", "Развернуть", G::Restore},
    };
    return table;
}

const CommandInfo& info(Command c) {
    const auto i = static_cast<std::size_t>(c);
    if (i >= commandTable().size()) throw std::out_of_range("not a command");
    return commandTable()[i];
}

Command indicatorCommand(int channel) {
    constexpr Command toggles[] = {C::N15Click, C::N21Click, C::N31Click, C::N41Click, C::N51Click};
    return toggles[(channel - 1) % 5];
}

void CommandHandlers::offer(Command c, std::function<void()> handler) {
    auto& slot = handlers_.at(index(c));
    if (slot) throw std::logic_error("command offered twice: " + std::string(info(c).handler));
    slot = std::move(handler);
}

void CommandHandlers::checkEveryCommandOffered(std::span<const Command> notBuiltYet) const {
    for (const CommandInfo& c : commandTable())
        if (!handlers_.at(index(c.command)) &&
            std::find(notBuiltYet.begin(), notBuiltYet.end(), c.command) == notBuiltYet.end())
            throw std::logic_error("command offered by no window: " + std::string(c.handler));
}

const std::vector<MenuInfo>& mainMenu() {
    constexpr C sep = C::Separator;
    static const std::vector<MenuInfo> menus = {
        {"Измерения",
         {C::N2Click, C::N3Click, sep, C::N5Click, C::N8Click, C::N9Click, sep, C::N11Click}},
        {"Настройка",
         {C::COM1Click, C::N13Click, C::N37Click, C::N23Click, C::N6Click, C::N35Click, C::N36Click,
          C::N38Click, C::NMqttClick}},
        {"Индикаторы",
         {C::N22Click, C::N7Click, C::N15Click, C::N21Click, C::N31Click, C::N41Click,
          C::N51Click}},
        {"Помощь", {C::N17Click, C::N18Click}},
    };
    return menus;
}

const std::vector<Command>& toolBar() {
    // The indicator toggles are the field panel's small buttons, not tool bar buttons.
    static const std::vector<Command> buttons = {
        C::N2Click,  C::N3Click, C::COM1Click, C::N13Click, C::N37Click, C::N22Click,
        C::N23Click, C::N8Click, C::N5Click,   C::N9Click,  C::N6Click,  C::N35Click,
        C::N36Click, C::N7Click, C::N17Click,  C::N18Click, C::N11Click};
    return buttons;
}

const std::vector<Command>& trayMenu() {
    constexpr C sep = C::Separator;
    static const std::vector<Command> items = {C::N11Click, sep,         C::N15Click, C::N21Click,
                                               C::N31Click, C::N41Click, C::N51Click, sep,
                                               C::N3Click,  C::N2Click,  sep,         C::razvern};
    return items;
}

}  // namespace zeadc

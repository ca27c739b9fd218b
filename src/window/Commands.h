#pragma once

// One table of commands from which the menus, the tool bar and the tray menu are all
// built, so the three can never disagree. The enum follows the table row for row.

#include <string_view>
#include <vector>

#include "platform/Glyph.h"

namespace zeadc {

// Named after the main window's handler of each command.
enum class Command : int {
    N2Click,     // Старт
    N3Click,     // Стоп
    N5Click,     // Сохранить
    N8Click,     // Просмотр
    N9Click,     // Печать
    N11Click,    // Выход
    COM1Click,   // COM-порт
    N13Click,    // Входы
    N37Click,    // Выходы
    N23Click,    // Эмуляция
    N6Click,     // Смещения
    N35Click,    // Показания
    N36Click,    // Сигнализация
    N38Click,    // Детализация
    NMqttClick,  // Публикация MQTT
    N22Click,    // Главное окно (colours)
    N7Click,     // Свернуть окно
    N15Click,    // indicator 1
    N21Click,    // indicator 2
    N31Click,    // indicator 3
    N41Click,    // indicator 4
    N51Click,    // indicator 5
    N17Click,    // Справка
    N18Click,    // О программе
    razvern,     // Развернуть (tray)
    Count,
    Separator = Count,  // in menu lists only
};

struct CommandInfo {
    Command command;
    std::string_view handler;   // the main window's handler, e.g. "N2Click"
    std::string_view menuItem;  // caption in its menu; empty when not in a menu
    std::string_view toolHint;  // hint of its tool button; empty when none
    std::string_view trayItem;  // caption in the tray menu; empty when none
    Glyph glyph;                // its picture
};

struct MenuInfo {
    std::string_view title;
    std::vector<Command> items;  // Command::Separator for a separator
};

// Row i describes Command(i).
const std::vector<CommandInfo>& commandTable();
const CommandInfo& info(Command c);
const std::vector<MenuInfo>& mainMenu();
// Left to right; the last three stand at the right edge.
const std::vector<Command>& toolBar();
inline constexpr int kToolBarRightButtons = 3;
// Top to bottom.
const std::vector<Command>& trayMenu();
// The indicator toggle of channel k (1..5).
Command indicatorCommand(int channel);

}  // namespace zeadc

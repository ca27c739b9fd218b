#pragma once

// One table of commands from which the menus, the tool bar and the tray menu are all
// built, so the three can never disagree.

#include <string_view>
#include <vector>

namespace zeadc {

struct CommandInfo {
    std::string_view handler;   // the main window's handler, e.g. "N2Click"
    std::string_view menuItem;  // caption in its menu; empty when not in a menu
    std::string_view toolHint;  // hint of its tool button; empty when none
    std::string_view trayItem;  // caption in the tray menu; empty when none
    std::string_view glyph;     // picture name
};

// "-" stands for a separator.
struct MenuInfo {
    std::string_view title;
    std::vector<std::string_view> handlers;
};

const std::vector<CommandInfo>& commandTable();
const CommandInfo* findCommand(std::string_view handler);
const std::vector<MenuInfo>& mainMenu();
// Left to right; the last three stand at the right edge.
const std::vector<std::string_view>& toolBar();
inline constexpr int kToolBarRightButtons = 3;
// Top to bottom.
const std::vector<std::string_view>& trayMenu();

}  // namespace zeadc

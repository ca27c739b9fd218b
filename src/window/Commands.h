#pragma once

// Commands are declared by the windows that carry them out, each with its captions, its
// picture and its place; the menus, the tool bar and the tray menu are all built from
// those declarations, so the three can never disagree. The one central list here keeps
// only the order the program's menus are known by; start-up checks every declaration
// against it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeadc {

// What a window declares of one command. Its place follows from what it fills in: a menu
// item when menu is set, a tool button when toolHint is, a tray item when trayItem is.
struct CommandDeclaration {
    std::string name{};      // the handler's name, e.g. "N2Click": unique in the program
    std::string menu{};      // the title of the main menu it stands in; empty: none
    std::string menuItem{};  // its caption there
    std::string toolHint{};  // the hint of its tool button; empty: no button
    std::string trayItem{};  // its caption in the tray menu; empty: none
    std::string glyph{};     // its picture, by the name the front end paints it under
    std::function<void()> run{};
};

// The order of the menus, the tool bar and the tray menu, by command name; "-" is a
// separator. A declared command missing here goes to the end of its menu, before the
// tool bar's right-hand group, and before the tray menu's last group.
struct MenuLayout {
    std::string_view title;
    std::vector<std::string_view> items;
};
struct CommandLayout {
    std::vector<MenuLayout> menus;
    std::vector<std::string_view> toolBar;  // left to right
    std::vector<std::string_view> tray;     // top to bottom
};
inline constexpr std::string_view kSeparator = "-";
// The tool bar's last three buttons stand at its right edge.
inline constexpr int kToolBarRightButtons = 3;
const CommandLayout& commandLayout();

// The indicator toggle of channel k (1..5), by the main window's handler name.
std::string_view indicatorCommand(int channel);

// The declared commands, checked against a layout and placed in its order. Checking stops
// start-up with the command's name: one declared twice, one the layout places but no
// window declares, a menu the layout does not have, a place the layout gives that the
// declaration does not take, a command without a picture or a handler.
class CommandSet {
  public:
    struct Menu {
        std::string title;
        std::vector<const CommandDeclaration*> items;  // null: a separator
    };

    CommandSet() = default;
    CommandSet(std::vector<CommandDeclaration> declared, const CommandLayout& layout);
    // The places point into the declarations: moved along with them, never copied.
    CommandSet(CommandSet&&) = default;
    CommandSet& operator=(CommandSet&&) = default;
    CommandSet(const CommandSet&) = delete;
    CommandSet& operator=(const CommandSet&) = delete;

    // Throws naming an unknown command.
    const CommandDeclaration& get(std::string_view name) const;
    const std::function<void()>& handler(std::string_view name) const { return get(name).run; }
    const std::vector<CommandDeclaration>& all() const { return declared_; }
    const std::vector<Menu>& menus() const { return menus_; }
    const std::vector<const CommandDeclaration*>& toolBar() const { return toolBar_; }
    const std::vector<const CommandDeclaration*>& tray() const { return tray_; }

    // Throws naming the first command whose picture the front end cannot paint.
    void checkGlyphs(const std::function<bool(std::string_view glyph)>& painted) const;

  private:
    const CommandDeclaration* find(std::string_view name) const;
    void checkDeclarations() const;
    void placeMenus(const CommandLayout& layout);
    void placeToolBar(const CommandLayout& layout);
    void placeTray(const CommandLayout& layout);
    std::vector<const CommandDeclaration*> placeList(
        const CommandLayout& layout, const std::vector<std::string_view>& order,
        const std::function<bool(const CommandDeclaration&)>& takes, const std::string& where,
        std::ptrdiff_t before) const;

    std::vector<CommandDeclaration> declared_;
    std::vector<Menu> menus_;
    std::vector<const CommandDeclaration*> toolBar_;
    std::vector<const CommandDeclaration*> tray_;
};

}  // namespace zeadc

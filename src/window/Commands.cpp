/*
 * Turns the commands declared by the windows into the menus, the tool bar and the tray menu, in
 * one fixed order. The constructor first checks the declarations on their own, then fills list by
 * list, slotting in at a set point whatever the layout does not name. The lists hold pointers into
 * the set's own vector of declarations, with null for a separator, so that vector must not grow or
 * be reordered afterwards. A mismatch throws a logic_error that names the command.
 */
#include "window/Commands.h"

#include <algorithm>
#include <stdexcept>

namespace zeadc {

namespace {

std::logic_error commandError(const std::string& what, std::string_view name) {
    return std::logic_error(what + ": " + std::string(name));
}

bool isSeparator(std::string_view item) {
    return item == kSeparator;
}

bool listed(const std::vector<std::string_view>& items, std::string_view name) {
    return std::find(items.begin(), items.end(), name) != items.end();
}

// A command the layout names anywhere takes exactly the places the layout gives it.
bool inLayout(const CommandLayout& layout, std::string_view name) {
    return listed(layout.toolBar, name) || listed(layout.tray, name) ||
           std::any_of(layout.menus.begin(), layout.menus.end(),
                       [&](const MenuLayout& m) { return listed(m.items, name); });
}

}  // namespace

const CommandLayout& commandLayout() {
    // Each name here must be declared with the matching text filled in: menu for a menu, toolHint
    // for the tool bar, trayItem for the tray. razvern stands in the tray alone, so declaring a
    // menu or a tool hint for it as well would stop start-up.
    static const CommandLayout layout = {
        {
            {"Измерения",
             {"N2Click", "N3Click", "-", "N5Click", "N8Click", "N9Click", "-", "N11Click"}},
            {"Настройка",
             {"COM1Click", "N13Click", "N37Click", "N23Click", "N6Click", "N35Click", "N36Click",
              "N38Click"}},
            {"Индикаторы",
             {"N22Click", "N7Click", "N15Click", "N21Click", "N31Click", "N41Click", "N51Click"}},
            {"Помощь", {"N17Click", "N18Click"}},
        },
        // The indicator toggles are the field panel's small buttons, not tool bar buttons.
        {"N2Click", "N3Click", "COM1Click", "N13Click", "N37Click", "N22Click", "N23Click",
         "N8Click", "N5Click", "N9Click", "N6Click", "N35Click", "N36Click", "N7Click", "N17Click",
         "N18Click", "N11Click"},
        {"N11Click", "-", "N15Click", "N21Click", "N31Click", "N41Click", "N51Click", "-",
         "N3Click", "N2Click", "-", "razvern"},
    };
    return layout;
}

std::string_view indicatorCommand(int channel) {
    static constexpr std::string_view toggles[] = {"N15Click", "N21Click", "N31Click", "N41Click",
                                                   "N51Click"};
    // Channel 1 gives index 0 and channel 5 index 4; 6 would wrap round to the first toggle. The
    // channel must be at least 1, since 0 gives the index -1.
    return toggles[(channel - 1) % 5];
}

CommandSet::CommandSet(std::vector<CommandDeclaration> declared, const CommandLayout& layout)
    : declared_(std::move(declared)) {
    // Checked first, because placing looks commands up by name and find() returns the first match,
    // which is unambiguous once names are unique.
    checkDeclarations();
    placeMenus(layout);
    placeToolBar(layout);
    placeTray(layout);
}

const CommandDeclaration* CommandSet::find(std::string_view name) const {
    const auto it = std::find_if(declared_.begin(), declared_.end(),
                                 [name](const CommandDeclaration& c) { return c.name == name; });
    return it == declared_.end() ? nullptr : &*it;
}

const CommandDeclaration& CommandSet::get(std::string_view name) const {
    if (const CommandDeclaration* c = find(name)) return *c;
    throw commandError("unknown command", name);
}

void CommandSet::checkDeclarations() const {
    for (auto it = declared_.begin(); it != declared_.end(); ++it) {
        // A command called "-" would be taken for a separator in a layout list. The name says
        // nothing in either case, so the error carries the menu caption instead.
        if (it->name.empty() || isSeparator(it->name))
            throw commandError("command without a name", it->menuItem);
        // Compares with the earlier declarations only, so that a command never meets itself.
        if (std::any_of(declared_.begin(), it,
                        [&](const CommandDeclaration& c) { return c.name == it->name; }))
            throw commandError("command declared twice", it->name);
        if (!it->run) throw commandError("command without a handler", it->name);
        if (it->glyph.empty()) throw commandError("command without a glyph", it->name);
        if (it->menu.empty() && it->toolHint.empty() && it->trayItem.empty())
            throw commandError("command in no place", it->name);
        if (!it->menu.empty() && it->menuItem.empty())
            throw commandError("menu item without a caption", it->name);
    }
}

void CommandSet::placeMenus(const CommandLayout& layout) {
    for (const MenuLayout& m : layout.menus) {
        Menu menu{std::string(m.title), {}};
        for (std::string_view item : m.items) {
            if (isSeparator(item)) {
                menu.items.push_back(nullptr);
                continue;
            }
            const CommandDeclaration* c = find(item);
            if (!c) throw commandError("command declared by no window", item);
            if (c->menu != m.title)
                throw commandError("command not declared in menu \"" + menu.title + "\"", item);
            menu.items.push_back(c);
        }
        menus_.push_back(std::move(menu));
    }
    // Second pass, for commands the layout does not name. One already in its menu is skipped by
    // address; one the layout names elsewhere but not here is an error, not an addition.
    for (const CommandDeclaration& c : declared_) {
        if (c.menu.empty()) continue;
        const auto menu = std::find_if(menus_.begin(), menus_.end(),
                                       [&](const Menu& m) { return m.title == c.menu; });
        if (menu == menus_.end())
            throw commandError("unknown place: menu \"" + c.menu + "\" of command", c.name);
        if (std::find(menu->items.begin(), menu->items.end(), &c) != menu->items.end()) continue;
        if (inLayout(layout, c.name))
            throw commandError("unknown place: menu \"" + c.menu + "\" of command", c.name);
        // Before the menu's last group, so that "Выход" stays the last item of its menu.
        const auto lastSeparator = std::find(menu->items.rbegin(), menu->items.rend(), nullptr);
        // base() points just past the separator, so one step back is the separator itself. In
        // "Измерения" the last one has index 6: a new command goes in at 6, and the separator and
        // N11Click move to 7 and 8. The next addition lands at 7, which keeps the order of
        // declaration. A menu without separators grows at its end.
        menu->items.insert(lastSeparator == menu->items.rend() ? menu->items.end()
                                                               : std::prev(lastSeparator.base()),
                           &c);
    }
}

// Places the layout's commands of one list, then every other command that takes a place
// there, at `before` counted from the list's end.
std::vector<const CommandDeclaration*> CommandSet::placeList(
    const CommandLayout& layout, const std::vector<std::string_view>& order,
    const std::function<bool(const CommandDeclaration&)>& takes, const std::string& where,
    std::ptrdiff_t before) const {
    std::vector<const CommandDeclaration*> placed;
    for (std::string_view item : order) {
        if (isSeparator(item)) {
            placed.push_back(nullptr);
            continue;
        }
        const CommandDeclaration* c = find(item);
        if (!c) throw commandError("command declared by no window", item);
        if (!takes(*c)) throw commandError("command not declared " + where, item);
        placed.push_back(c);
    }
    // The tool bar has 17 names and before is 3, so additions go in at 14, ahead of N17Click. A
    // list shorter than before takes them at its front.
    const std::ptrdiff_t at = std::max<std::ptrdiff_t>(0, std::ssize(placed) - before);
    std::vector<const CommandDeclaration*> added;
    for (const CommandDeclaration& c : declared_) {
        if (!takes(c) || listed(order, c.name)) continue;
        if (inLayout(layout, c.name)) throw commandError("unknown place: " + where, c.name);
        added.push_back(&c);
    }
    placed.insert(placed.begin() + at, added.begin(), added.end());
    return placed;
}

void CommandSet::placeToolBar(const CommandLayout& layout) {
    toolBar_ = placeList(
        layout, layout.toolBar, [](const CommandDeclaration& c) { return !c.toolHint.empty(); },
        "on the tool bar", kToolBarRightButtons);
}

void CommandSet::placeTray(const CommandLayout& layout) {
    const auto lastSeparator = std::find(layout.tray.rbegin(), layout.tray.rend(), kSeparator);
    // Counts from the end and includes the separator itself. The tray ends in "-" and "razvern",
    // which gives 2, so with 12 entries additions go in at 10, above that separator.
    const std::ptrdiff_t lastGroup = lastSeparator - layout.tray.rbegin() + 1;
    tray_ = placeList(
        layout, layout.tray, [](const CommandDeclaration& c) { return !c.trayItem.empty(); },
        "in the tray menu", lastSeparator == layout.tray.rend() ? 0 : lastGroup);
}

// Kept out of the constructor, which can tell only that a glyph name is not empty; whether it can
// be drawn is for the caller's painted to answer.
void CommandSet::checkGlyphs(const std::function<bool(std::string_view glyph)>& painted) const {
    for (const CommandDeclaration& c : declared_)
        if (!painted(c.glyph))
            throw commandError("glyph \"" + c.glyph + "\" not painted, of command", c.name);
}

}  // namespace zeadc

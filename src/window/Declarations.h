#pragma once

// What a window brings besides its form, declared once in Window::declare: its commands,
// its steps in the ticks' phases and its side files. Start-up collects every window's
// declarations in start-up order and checks them all before any handler runs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window/Commands.h"

namespace zeadc {

class TickSteps;
class Window;

// A setting kept in a file of its own beside the settings file (a new setting never goes
// into the fixed settings record).
struct SideFile {
    std::string name{};
    // Takes the file's bytes at start-up, right after the window's creation handler. Not
    // run when the file is missing or cannot be read: the window keeps its defaults, and
    // it leaves them too for bytes that are not its own.
    std::function<void(const std::string& bytes)> load{};
    // The file's bytes for the setting as it is now; written atomically whenever the
    // window calls ctx.saveSideFile(name), and never otherwise.
    std::function<std::string()> save{};
};

class Declarations {
  public:
    struct Step {
        std::string phase;  // a name of kTickPhases, e.g. "tick.readings"
        std::function<void()> run;
        const Window* owner;
    };
    struct OwnedSideFile {
        SideFile file;
        const Window* owner;
    };

    // The declarations of every window, in start-up order.
    static Declarations of(const std::vector<Window*>& windows);

    void command(CommandDeclaration c) { commands_.push_back(std::move(c)); }
    void tickStep(std::string phase, std::function<void()> step) {
        steps_.push_back({std::move(phase), std::move(step), owner_});
    }
    void sideFile(SideFile f) { sideFiles_.push_back({std::move(f), owner_}); }

    const std::vector<CommandDeclaration>& commands() const { return commands_; }
    // The handler of a declared command; throws naming one nobody declared.
    const std::function<void()>& handler(std::string_view command) const;
    const std::vector<Step>& steps() const { return steps_; }
    const std::vector<OwnedSideFile>& sideFiles() const { return sideFiles_; }

    // Checks every declaration and puts it in its place: the steps into their phases of
    // tick, the commands into the layout's order (CommandSet). Throws naming the first
    // that is wrong: a step in no phase, a phase that needs a step and has none, a side
    // file claimed twice, or a command that does not fit the layout.
    CommandSet assemble(TickSteps& tick, const CommandLayout& layout) const;
    // Runs the load of each side file of `owner` whose file can be read.
    void loadSideFiles(const Window& owner) const;
    // Writes the side file of that name; a failed write goes to report.
    void saveSideFile(std::string_view name,
                      const std::function<void(const std::string&)>& report) const;

  private:
    void checkSideFiles() const;

    std::vector<CommandDeclaration> commands_;
    std::vector<Step> steps_;
    std::vector<OwnedSideFile> sideFiles_;
    const Window* owner_ = nullptr;
};

}  // namespace zeadc

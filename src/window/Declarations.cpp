/*
 * Collects what the windows declare into one object, then hands it on: steps to the tick, commands
 * to a CommandSet, side files to their own load and save callbacks. Wrong declarations surface as
 * std::logic_error, while a FileError from reading or writing stays inside. Only assemble checks
 * that the callbacks are set, so it must run before side files are loaded or saved.
 */
#include "window/Declarations.h"

#include <algorithm>
#include <stdexcept>

#include "core/TickSteps.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "window/Window.h"

namespace zeadc {

namespace {

std::string ownerName(const Window* owner) {
    return owner ? owner->form().name() : std::string("the program");
}

}  // namespace

Declarations Declarations::of(const std::vector<Window*>& windows) {
    Declarations d;
    for (Window* w : windows) {
        // tickStep and sideFile copy owner_ into each record, so it must be set before declare
        // runs.
        d.owner_ = w;
        w->declare(d);
    }
    // Anything added later carries a null owner, which ownerName reports as "the program".
    d.owner_ = nullptr;
    return d;
}

// The reference points into commands_, so adding a command may invalidate it.
const std::function<void()>& Declarations::handler(std::string_view command) const {
    for (const CommandDeclaration& c : commands_)
        if (c.name == command) return c.run;
    throw std::logic_error("command declared by no window: " + std::string(command));
}

CommandSet Declarations::assemble(TickSteps& tick, const CommandLayout& layout) const {
    for (const Step& s : steps_) tick.add(s.phase, ownerName(s.owner), s.run);
    // Asked only after all steps are in, or filled phases would count as empty.
    if (const auto empty = tick.emptyPhases(); !empty.empty())
        throw std::logic_error("tick phase with no step: " + empty.front());
    checkSideFiles();
    return CommandSet(commands_, layout);
}

void Declarations::checkSideFiles() const {
    for (auto it = sideFiles_.begin(); it != sideFiles_.end(); ++it) {
        // Searches only the entries before it: with names a, b, a, the third finds the first.
        const auto earlier = std::find_if(sideFiles_.begin(), it, [&](const OwnedSideFile& f) {
            return f.file.name == it->file.name;
        });
        if (earlier != it)
            throw std::logic_error("side file claimed twice: " + it->file.name + " (" +
                                   ownerName(earlier->owner) + ", " + ownerName(it->owner) + ")");
        if (!it->file.load || !it->file.save)
            throw std::logic_error("side file without load or save: " + it->file.name);
    }
}

void Declarations::loadSideFiles(const Window& owner) const {
    for (const OwnedSideFile& f : sideFiles_) {
        if (f.owner != &owner || !fileExists(f.file.name)) continue;
        std::string bytes;
        try {
            bytes = readWholeFile(f.file.name);
        } catch (const FileError&) {
            continue;
        }
        // Outside the try, so an exception from load itself is not swallowed.
        f.file.load(bytes);
    }
}

void Declarations::saveSideFile(std::string_view name,
                                const std::function<void(const std::string&)>& report) const {
    const auto f = std::find_if(sideFiles_.begin(), sideFiles_.end(),
                                [&](const OwnedSideFile& s) { return s.file.name == name; });
    if (f == sideFiles_.end())
        throw std::logic_error("side file declared by no window: " + std::string(name));
    try {
        // save runs inside the try too, so a FileError it throws is also reported.
        writeFileAtomic(f->file.name, f->file.save());
    } catch (const FileError& e) {
        report(e.what());
    }
}

}  // namespace zeadc

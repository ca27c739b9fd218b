// What the windows declare, checked at start-up against the command layout, the ticks'
// phases and each other: every way a declaration can be wrong stops start-up by its name,
// and a new window's command and step find their places without a central line.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "core/TickSteps.h"
#include "platform/Files.h"
#include "window/Commands.h"
#include "window/Declarations.h"

namespace zeadc::test {
namespace {

// The front end paints every picture but this one.
constexpr std::string_view kUnpainted = "Archive";
bool painted(std::string_view glyph) {
    return glyph != kUnpainted;
}

// The program's declarations, every command but `left` declared again.
Declarations redeclared(const Declarations& program, std::string_view left = {}) {
    Declarations d;
    for (const CommandDeclaration& c : program.commands())
        if (c.name != left) d.command(c);
    for (const Declarations::Step& s : program.steps()) d.tickStep(s.phase, s.run);
    for (const Declarations::OwnedSideFile& f : program.sideFiles()) d.sideFile(f.file);
    return d;
}

CommandDeclaration archive() {
    return {.name = "ArchiveClick",
            .menu = "Измерения",
            .menuItem = "Архив",
            .toolHint = "Архив измерений",
            .trayItem = "Архив",
            .glyph = "Start",
            .run = [] {}};
}

class Declared : public AppFixture {
  protected:
    Declared() : project_(services), program_(Declarations::of(project_.windows())) {}

    // Assembles the declarations as start-up does, with the glyph check of the front end.
    CommandSet assemble(const Declarations& d) {
        TickSteps tick;
        tick.add(TickPhase::Bands, [] {});  // the program's own band check
        CommandSet set = d.assemble(tick, commandLayout());
        set.checkGlyphs(painted);
        return set;
    }

    Project1 project_;
    Declarations program_;
};

TEST_F(Declared, TheProgramsOwnDeclarationsPass) {
    EXPECT_NO_THROW(assemble(program_));
    const auto& files = program_.sideFiles();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const auto& f) {
        return f.file.name == "ZE_adcPort.txt" && f.owner->form().name() == "Form2";
    }));
}

// The operator finds every file the program keeps in the README, the help page and the
// manual page.
TEST_F(Declared, EverySideFileIsNamedInTheDocuments) {
    for (const char* document : {"README.md", "docs/ZEadc.html", "packaging/zeadc.1"}) {
        const std::string text = readWholeFile(std::string(ZEADC_SOURCE_DIR) + "/" + document);
        for (const Declarations::OwnedSideFile& f : program_.sideFiles())
            EXPECT_NE(text.find(f.file.name), std::string::npos)
                << f.file.name << " in " << document;
    }
}

TEST_F(Declared, EachFaultStopsStartUpByItsName) {
    struct Case {
        const char* fault;
        std::function<void(Declarations&)> change;
        std::string left;  // a command not declared again
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unknown place",
         [](Declarations& d) {
             CommandDeclaration c = archive();
             c.menu = "Архив";
             d.command(c);
         },
         "", "unknown place: menu \"Архив\" of command: ArchiveClick"},
        {"a layout's command in another menu",
         [&](Declarations& d) {
             CommandDeclaration c = program_.commands().front();
             c.menu = "Помощь";
             d.command(c);
         },
         program_.commands().front().name,
         "command not declared in menu \"Измерения\": " + program_.commands().front().name},
        {"a layout's command taking a place the layout does not give it",
         [](Declarations& d) {
             CommandDeclaration c = archive();
             c.name = "N38Click";
             c.menu = "Настройка";
             d.command(c);
         },
         "N38Click", "unknown place: on the tool bar: N38Click"},
        {"duplicate command", [](Declarations& d) { d.command(archive()), d.command(archive()); },
         "", "command declared twice: ArchiveClick"},
        {"command declared by no window", [](Declarations&) {}, "N38Click",
         "command declared by no window: N38Click"},
        {"missing glyph",
         [](Declarations& d) {
             CommandDeclaration c = archive();
             c.glyph = "Archive";
             d.command(c);
         },
         "", "glyph \"Archive\" not painted, of command: ArchiveClick"},
        {"no glyph at all",
         [](Declarations& d) {
             CommandDeclaration c = archive();
             c.glyph.clear();
             d.command(c);
         },
         "", "command without a glyph: ArchiveClick"},
        {"no handler",
         [](Declarations& d) {
             CommandDeclaration c = archive();
             c.run = nullptr;
             d.command(c);
         },
         "", "command without a handler: ArchiveClick"},
        {"step in no phase", [](Declarations& d) { d.tickStep("tick.formulaz", [] {}); }, "",
         "tick step in no phase: \"tick.formulaz\""},
        {"side file claimed twice",
         [](Declarations& d) {
             d.sideFile({.name = "ZE_adcPort.txt",
                         .load = [](const std::string&) {},
                         .save = [] { return std::string(); }});
         },
         "", "side file claimed twice: ZE_adcPort.txt"},
        {"side file without its save",
         [](Declarations& d) {
             d.sideFile({.name = "ZE_adcArchive.txt", .load = [](const std::string&) {}});
         },
         "", "side file without load or save: ZE_adcArchive.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Declarations d = redeclared(program_, c.left);
        c.change(d);
        try {
            assemble(d);
            ADD_FAILURE() << "went unnoticed";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A phase that must have a step and has none is named, whichever it is.
TEST_F(Declared, APhaseLeftWithoutItsStepIsNamed) {
    for (const std::string phase :
         {"tick.formulas", "tick.indicators", "alarmTick.outputs", "run.end", "run.emulationEnd"}) {
        Declarations d;
        for (const CommandDeclaration& c : program_.commands()) d.command(c);
        for (const Declarations::Step& s : program_.steps())
            if (s.phase != phase) d.tickStep(s.phase, s.run);
        try {
            assemble(d);
            ADD_FAILURE() << phase << " went unnoticed";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), "tick phase with no step: " + phase);
        }
    }
}

// A new window's command goes to the end of its menu, before the tool bar's right-hand
// group and before the tray menu's last group; its step runs after the phase's others.
TEST_F(Declared, ANewCommandAndStepFindTheirPlaces) {
    Declarations d = redeclared(program_);
    d.command(archive());
    std::vector<std::string> ran;
    d.tickStep("tick.done", [&] { ran.push_back("first"); });
    d.tickStep("tick.done", [&] { ran.push_back("second"); });
    TickSteps tick;
    tick.add(TickPhase::Bands, [] {});
    const CommandSet set = d.assemble(tick, commandLayout());

    // Before the menu's last group: "Выход" stays last.
    const auto& measurements = set.menus().front().items;
    ASSERT_GE(measurements.size(), 3u);
    ASSERT_NE(measurements.end()[-3], nullptr);
    EXPECT_EQ(measurements.end()[-3]->name, "ArchiveClick");
    EXPECT_EQ(measurements.end()[-2], nullptr);
    EXPECT_EQ(measurements.back()->name, "N11Click");
    const auto& bar = set.toolBar();
    ASSERT_EQ(bar.size(), project_.commands().toolBar().size() + 1);
    EXPECT_EQ(bar[bar.size() - kToolBarRightButtons - 1]->name, "ArchiveClick");
    EXPECT_EQ(bar.back()->name, "N11Click");
    const auto& tray = set.tray();
    ASSERT_EQ(tray.size(), project_.commands().tray().size() + 1);
    EXPECT_EQ(tray[tray.size() - 3]->name, "ArchiveClick");
    EXPECT_EQ(tray[tray.size() - 2], nullptr);
    EXPECT_EQ(tray.back()->name, "razvern");

    tick.run(TickPhase::TickDone);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// A side file is written from its save, atomically; a write that fails is reported and the
// program goes on; a name no window declared is a wiring error.
TEST_F(Declared, ASideFileIsWrittenFromItsSaveAndAFailedWriteIsReported) {
    Declarations d;
    d.sideFile({.name = "ZE_adcArchive.txt",
                .load = [](const std::string&) {},
                .save = [] { return std::string("kept\n"); }});
    std::vector<std::string> reports;
    auto report = [&](const std::string& text) { reports.push_back(text); };
    d.saveSideFile("ZE_adcArchive.txt", report);
    EXPECT_EQ(readWholeFile("ZE_adcArchive.txt"), "kept\n");
    EXPECT_TRUE(reports.empty());
    EXPECT_THROW(d.saveSideFile("ZE_adcOther.txt", report), std::logic_error);
    std::filesystem::remove("ZE_adcArchive.txt");
    std::filesystem::create_directory("ZE_adcArchive.txt");
    d.saveSideFile("ZE_adcArchive.txt", report);
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace zeadc::test

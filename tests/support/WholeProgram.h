#pragma once

// The whole program, assembled once for every test that needs it: on the fakes, or on the
// real parts a test brings instead (a serial port on a pseudo-terminal, Qt's timers, the
// system clock). Adding a service or a field of the window context changes this file only.

#include <memory>
#include <optional>

#include "app/Project1.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "support/FakeServices.h"

namespace zeadc::test {

// What a test brings of its own; what it leaves null is faked.
struct OwnParts {
    SerialPort* port = nullptr;
    TimerEngine* timers = nullptr;
    Clock* clock = nullptr;
};

class WholeProgram : public FakeServices {
  public:
    // Builds the program (a settings file, if any, must be in place first) and runs its
    // creation as the front end does.
    Project1& start(OwnParts own = {}) {
        project.reset();
        programServices_.emplace(Services{own.port ? *own.port : port,
                                          own.timers ? *own.timers : scheduler, desktop,
                                          own.clock ? *own.clock : clock, speaker, canvas, shell,
                                          dispatcher, picker, fonts, pictures.services});
        project = std::make_unique<Project1>(*programServices_);
        dispatcher.runEvent([this] { project->create(); });
        return *project;
    }

    std::unique_ptr<Project1> project;

  private:
    std::optional<Services> programServices_;
};

// Ends the program where it goes out of scope: declared after the parts a test brought,
// it ends the program before them.
struct ProgramEnd {
    WholeProgram& program;
    ~ProgramEnd() { program.project.reset(); }
};

}  // namespace zeadc::test

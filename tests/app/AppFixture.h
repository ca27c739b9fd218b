#pragma once

// The whole Qt-free program on fakes: a scripted serial port, virtual time, a recording
// canvas, speaker and shell, in a fresh working directory.

#include <gtest/gtest.h>

#include "app/Project1.h"
#include "app/Unit1.h"
#include "platform/Conversions.h"
#include "support/TempWorkDir.h"
#include "support/WholeProgram.h"

namespace zeadc::test {

class AppFixture : public ::testing::Test, public WholeProgram {
  protected:
    AppFixture() { setDecimalSeparator(','); }
    // The program ends before its working directory does.
    ~AppFixture() override { project.reset(); }

    // Builds the program; the settings file, if any, must be in place first.
    Project1& start() {
        Project1& p = WholeProgram::start();
        p.window<TForm1>().setChartPanelSize(1775, 265);
        return p;
    }
    // Runs a handler the way the front end does: errors become boxes.
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }
    std::string text(int channel) const {
        return project->state.ChannelEdit[static_cast<std::size_t>(channel - 1)].text();
    }

    TempWorkDir dir;
};

}  // namespace zeadc::test

#pragma once

// The whole Qt-free program on fakes: a scripted serial port, virtual time, a recording
// canvas, speaker and shell, in a fresh working directory.

#include <gtest/gtest.h>

#include <memory>

#include "app/Project1.h"
#include "app/Unit1.h"
#include "platform/Conversions.h"
#include "support/FakeServices.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {

class AppFixture : public ::testing::Test, public FakeServices {
  protected:
    AppFixture() { setDecimalSeparator(','); }

    // Builds the program; the settings file, if any, must be in place first.
    Project1& start() {
        project = std::make_unique<Project1>(services);
        dispatcher.runEvent([this] { project->create(); });
        project->window<TForm1>().setChartPanelSize(1775, 265);
        return *project;
    }
    // Runs a handler the way the front end does: errors become boxes.
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }
    std::string text(int channel) const {
        return project->state.ChannelEdit[static_cast<std::size_t>(channel - 1)].text();
    }

    TempWorkDir dir;
    std::unique_ptr<Project1> project;
};

}  // namespace zeadc::test

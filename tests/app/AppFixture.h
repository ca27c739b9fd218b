#pragma once

// The whole Qt-free program on fakes: a scripted serial port, virtual time, a recording
// canvas, speaker and shell, in a fresh working directory.

#include <gtest/gtest.h>

#include <memory>

#include "alarms/AlarmFixture.h"
#include "app/Project1.h"
#include "chart/RecordingCanvas.h"
#include "device/FakeSerialPort.h"
#include "platform/Conversions.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {

class FakeShell final : public ShellView {
  public:
    bool showTrayIcon(bool on) override {
        calls.push_back(on ? "tray+" : "tray-");
        if (on && !trayAvailable) return false;
        trayShown = on;
        return true;
    }
    void popupTrayMenu(int x, int y) override {
        calls.push_back("menu@" + std::to_string(x) + "," + std::to_string(y));
    }
    void bringToFront() override { calls.push_back("front"); }
    void minimize() override { calls.push_back("minimize"); }
    void restore() override { calls.push_back("restore"); }
    void openHelp(const std::string& path) override { calls.push_back("help:" + path); }
    void quit() override { ++quits; }
    std::pair<int, int> cursorPos() const override { return {100, 200}; }

    bool trayAvailable = true;
    bool trayShown = false;
    int quits = 0;
    std::vector<std::string> calls;
};

struct RecordingBoxes final : MessageBoxView {
    int open(BoxKind, const std::string& text) override {
        texts.push_back(text);
        return static_cast<int>(texts.size());
    }
    void setRepeatCount(int, int count) override { lastRepeat = count; }
    Answer ask(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    std::vector<std::string> texts;
    std::vector<std::string> questions;
    Answer answer = Answer::Cancel;
    int lastRepeat = 0;
};

class AppFixture : public ::testing::Test {
  protected:
    AppFixture() { setDecimalSeparator(','); }

    // Builds the program; the settings file, if any, must be in place first.
    Project1& start() {
        project = std::make_unique<Project1>(
            Services{port, scheduler, desktop, clock, speaker, canvas, shell, dispatcher});
        dispatcher.runEvent([this] { project->create(); });
        project->Form1.setChartPanelSize(1775, 265);
        return *project;
    }
    // Runs a handler the way the front end does: errors become boxes.
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }
    std::string text(int channel) const {
        return project->state.ChannelEdit[static_cast<std::size_t>(channel - 1)].text();
    }

    TempWorkDir dir;
    RecordingBoxes boxView;
    MessageBoxes boxes{boxView};
    EventDispatcher dispatcher{boxes};
    VirtualScheduler scheduler{&dispatcher};
    FakeSerialPort port;
    FixedDesktop desktop{{1920, 1080}};
    FixedClock clock{DateTime{2007, 1, 1, 12, 0, 0, 0, 2}};
    RecordingSpeaker speaker;
    RecordingCanvas canvas;
    FakeShell shell;
    std::unique_ptr<Project1> project;
};

}  // namespace zeadc::test

#pragma once

// Recording stand-ins for the front end's services: speaker, message boxes, shell.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/ShellView.h"
#include "platform/Dispatcher.h"
#include "platform/Services.h"

namespace zeadc::test {

struct Tone {
    int hz;
    int ms;
    bool operator==(const Tone&) const = default;
};

inline void PrintTo(const Tone& t, std::ostream* os) {
    *os << t.hz << " Hz/" << t.ms << " ms";
}

class RecordingSpeaker final : public Speaker {
  public:
    void beep(int hz, int ms) override { tones.push_back({hz, ms}); }
    std::vector<Tone> tones;
};

struct RecordingBoxes final : MessageBoxView {
    int open(BoxKind, const std::string& text) override {
        texts.push_back(text);
        return static_cast<int>(texts.size());
    }
    void setRepeatCount(int, int count) override { lastRepeat = count; }
    // Questions are recorded and answered with the scripted answer.
    Answer ask(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    std::vector<std::string> texts;
    std::vector<std::string> questions;
    Answer answer = Answer::Cancel;
    int lastRepeat = 0;
};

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

}  // namespace zeadc::test

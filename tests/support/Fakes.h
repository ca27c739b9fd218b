#pragma once

// Recording stand-ins for the front end's services: speaker, message boxes, shell,
// colour dialog.

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Dispatcher.h"
#include "platform/FontDialog.h"
#include "platform/Services.h"
#include "window/ShellView.h"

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

// Answers the colour dialog from a script: each entry a choice, or empty for Cancel.
// With the script used up it cancels.
class ScriptedPicker final : public ColourPicker {
  public:
    std::optional<Color> pick(Color initial) override {
        openedWith.push_back(initial);
        if (answers.empty()) return std::nullopt;
        const std::optional<Color> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<Color>> answers;
    std::vector<Color> openedWith;
};

// The font dialog: answers in turn (nothing for a cancel); records the fonts it opened with.
class ScriptedFonts final : public FontChooser {
  public:
    std::optional<Font> chooseFont(const Font& initial) override {
        asked.push_back(initial);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<Font>> answers;
    std::vector<Font> asked;
};

}  // namespace zeadc::test

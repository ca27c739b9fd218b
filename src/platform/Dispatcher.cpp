/*
 * Runs event and timer handlers and turns an exception that escapes one into a message box. Both
 * entry points go through guarded(), which hands the error text to MessageBoxes::show(); that
 * opens a box or raises the count on the one already open for the same kind and text. The view
 * reports back through closed(), after which the same text opens a new box.
 */
#include "platform/Dispatcher.h"

#include <exception>
#include <vector>

#include "platform/Errors.h"

namespace zeadc {

namespace {

constexpr std::size_t kMaxRun = 120;       // characters without a space
constexpr std::size_t kMaxBoxText = 2000;  // characters in all

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Code-point boundaries of a UTF-8 text, so that no cut splits a letter.
std::vector<std::size_t> letterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isContinuationByte(text[i])) starts.push_back(i);
    // The end offset closes the list, so size() - 1 is the number of letters and a cut after the
    // last letter has an offset too.
    starts.push_back(text.size());
    return starts;
}

std::string shortenRun(const std::string& run) {
    const auto starts = letterStarts(run);
    const std::size_t letters = starts.size() - 1;
    if (letters <= kMaxRun) return run;
    // Keeps 60 letters at each end: of a run of 200, the middle 80 give way to the ellipsis.
    const std::size_t keep = kMaxRun / 2;
    return run.substr(0, starts[keep]) + "…" + run.substr(starts[letters - keep]);
}

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

}  // namespace

std::string repeatText(int count) {
    const int tens = count % 100;
    const int ones = count % 10;
    const char* word = "раз";
    // The last digit picks the form except for 12 to 14: 22 takes "раза", while 12 and 112 keep
    // "раз".
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) word = "раза";
    return "повторилось " + std::to_string(count) + " " + word;
}

std::string shortenedForBox(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        const bool space = isSpace(text[i]);
        while (j < text.size() && isSpace(text[j]) == space) ++j;
        const std::string piece = text.substr(i, j - i);
        out += space ? piece : shortenRun(piece);
        i = j;
    }
    const auto starts = letterStarts(out);
    if (starts.size() - 1 > kMaxBoxText) out = out.substr(0, starts[kMaxBoxText]) + "…";
    return out;
}

void MessageBoxes::show(BoxKind kind, const std::string& text) {
    // The key holds the full text, so two long texts that look alike once shortened still get a
    // box each.
    const auto key = std::make_pair(kind, text);
    if (auto it = open_.find(key); it != open_.end()) {
        ++it->second.count;
        view_.setRepeatCount(it->second.id, it->second.count);
        return;
    }
    // The id is unknown until open() returns, so a closed() call made meanwhile could not find it
    // in open_ and sets a flag instead.
    opening_ = true;
    closedWhileOpening_ = false;
    const int id = view_.open(kind, shortenedForBox(text));
    opening_ = false;
    // A view with no display may close the box before open() returns.
    if (!closedWhileOpening_) open_.emplace(key, OpenBox{id, 1});
}

void MessageBoxes::closed(int id) {
    if (opening_) {
        closedWhileOpening_ = true;
        return;
    }
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->second.id == id) {
            open_.erase(it);
            return;
        }
    }
}

void EventDispatcher::guarded(const std::function<void()>& handler) {
    // Cancelled and LineLost derive from std::exception, so their clauses must come before the
    // general one.
    try {
        handler();
    } catch (const Cancelled&) {
        // The operator chose to stop; there is nothing to report.
    } catch (const LineLost&) {
        // Reported once by the line itself, with the port's name and what happens next.
    } catch (const std::exception& e) {
        boxes_.show(BoxKind::Error, e.what());
    } catch (...) {
        boxes_.show(BoxKind::Error, "Неизвестная ошибка");
    }
}

void EventDispatcher::runEvent(const std::function<void()>& handler) {
    guarded(handler);
}

void EventDispatcher::runTimer(const std::function<void()>& handler) {
    // The expiry is dropped, not queued.
    if (inTimer_) return;
    inTimer_ = true;
    guarded(handler);
    inTimer_ = false;
}

}  // namespace zeadc

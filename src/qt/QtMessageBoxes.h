#pragma once

// Message boxes that do not block the timers: each is a window of its own; the same
// text raised again while its box is open is counted on it.

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

#include "platform/Dispatcher.h"

namespace zeadc {

class QtMessageBoxes final : public MessageBoxView {
  public:
    QtMessageBoxes() = default;
    // Boxes still open go with the front end.
    ~QtMessageBoxes() override;
    QtMessageBoxes(const QtMessageBoxes&) = delete;
    QtMessageBoxes& operator=(const QtMessageBoxes&) = delete;
    void setModel(MessageBoxes* model) { model_ = model; }
    int open(BoxKind kind, const std::string& text) override;
    void setRepeatCount(int id, int count) override;
    // A modal question; the timers keep running in its event loop.
    Answer ask(const std::string& question) override;
    // From now on nobody is there to answer (the program is told to end): the question now
    // open, and every later one, is answered so at once; nothing: the operator answers again.
    void answerEveryQuestion(std::optional<Answer> answer);
    // Tests answer the question box through this, once it is set up and before it runs.
    std::function<void(QMessageBox&)> onAsk;
    // The texts of the boxes now open (for tests and the screenshot tool).
    std::vector<std::string> openTexts() const;

  private:
    struct Box {
        QPointer<QMessageBox> box;
        QString text;
    };
    MessageBoxes* model_ = nullptr;
    QPointer<QMessageBox> question_;
    std::optional<Answer> unattended_;
    int nextId_ = 1;
    std::map<int, Box> boxes_;
};

}  // namespace zeadc

/*
 * Shows notices as non-modal windows and questions as modal ones. A notice lives in a map under
 * its id until its window is destroyed; that signal drops the entry and tells the model. A
 * question runs its own event loop, which a standing answer can skip or end early.
 */
#include "qt/QtMessageBoxes.h"

#include <utility>

#include "window/MainWindow.h"

namespace zeadc {

QtMessageBoxes::~QtMessageBoxes() {
    // Cleared first, so nothing below can report a closing to the model.
    model_ = nullptr;
    const auto boxes = std::move(boxes_);
    boxes_.clear();
    for (const auto& [id, b] : boxes) {
        if (!b.box) continue;
        b.box->disconnect();  // its destroyed() must not reach this object any more
        delete b.box.data();
    }
}

int QtMessageBoxes::open(BoxKind kind, const std::string& text) {
    const int id = nextId_++;
    const QString qtext = QString::fromStdString(text);
    auto* box =
        new QMessageBox(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                        QString::fromUtf8(kMainCaption), qtext, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Closing deletes the box (WA_DeleteOnClose), which brings control here; the entry goes before
    // the model hears of it.
    QObject::connect(box, &QObject::destroyed, [this, id] {
        boxes_.erase(id);
        if (model_) model_->closed(id);
    });
    boxes_[id] = Box{box, qtext};
    box->show();
    return id;
}

void QtMessageBoxes::setRepeatCount(int id, int count) {
    auto it = boxes_.find(id);
    if (it == boxes_.end() || !it->second.box) return;
    // Built from the stored text, not the shown one, so a new count replaces the last instead of
    // piling up after it.
    it->second.box->setText(it->second.text + QString::fromUtf8("\n\n(") +
                            QString::fromStdString(repeatText(count)) + QString::fromUtf8(")"));
}

namespace {
// The question's buttons and the answers they give; any other way out is "Отмена".
constexpr std::pair<QMessageBox::StandardButton, Answer> kAnswers[] = {
    {QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};

QMessageBox::StandardButton buttonOf(Answer answer) {
    for (const auto& [button, a] : kAnswers)
        if (a == answer) return button;
    return QMessageBox::Cancel;
}

Answer answerOf(int button) {
    for (const auto& [b, answer] : kAnswers)
        if (b == button) return answer;
    return Answer::Cancel;
}
}  // namespace

void QtMessageBoxes::answerEveryQuestion(std::optional<Answer> answer) {
    unattended_ = answer;
    // The click ends the exec() in ask(), which returns this answer; an empty answer leaves an
    // open question waiting.
    if (answer && question_) question_->button(buttonOf(*answer))->click();
}

Answer QtMessageBoxes::ask(const std::string& question) {
    if (unattended_) return *unattended_;
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kMainCaption),
                    QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Да"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("Нет"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("Отмена"));
    // Enter pressed by reflex then gives Cancel, not consent.
    box.setDefaultButton(QMessageBox::Cancel);
    if (onAsk) onAsk(box);
    question_ = &box;
    const int chosen = box.exec();
    question_ = nullptr;
    return answerOf(chosen);
}

std::vector<std::string> QtMessageBoxes::openTexts() const {
    std::vector<std::string> texts;
    // Ids only grow, so the texts come in opening order, without their repeat counts.
    for (const auto& [id, b] : boxes_) texts.push_back(b.text.toStdString());
    return texts;
}

}  // namespace zeadc

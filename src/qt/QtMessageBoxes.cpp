#include "qt/QtMessageBoxes.h"

#include "app/Unit1.h"

namespace zeadc {

QtMessageBoxes::~QtMessageBoxes() {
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
    it->second.box->setText(it->second.text +
                            QString::fromUtf8("\n\n(повторилось %1 раз)").arg(count));
}

std::vector<std::string> QtMessageBoxes::openTexts() const {
    std::vector<std::string> texts;
    for (const auto& [id, b] : boxes_) texts.push_back(b.text.toStdString());
    return texts;
}

}  // namespace zeadc

/*
 * Paints a caption over a darkened strip beside a child button and turns mouse events into signals
 * in screen coordinates, which hold while the window itself moves.
 */
#include "qt/IndicatorTitle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace zeadc {

IndicatorTitle::IndicatorTitle(QWidget* parent) : QWidget(parent) {
    QFont small = font();
    small.setPointSize(7);
    setFont(small);
    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setIconSize(QSize(10, 10));
    close_->setToolTip(QString::fromUtf8("Скрыть"));
    connect(close_, &QToolButton::clicked, this, &IndicatorTitle::closeClicked);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(close_);
    setCursor(Qt::SizeAllCursor);
}

void IndicatorTitle::setCaption(const QString& caption) {
    // The view calls this on every form sync it carries out; an equal caption costs no repaint.
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

QSize IndicatorTitle::sizeHint() const {
    const QFontMetrics fm(font());
    // A caption 60 pixels wide asks for 84, leaving room for the inset and button; a font 10 high
    // still gets 14.
    return {fm.horizontalAdvance(caption_) + 24, std::max(fm.height() + 2, 14)};
}

void IndicatorTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(125));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

void IndicatorTitle::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit pressed(e->globalPosition().toPoint());
}

void IndicatorTitle::mouseMoveEvent(QMouseEvent* e) {
    // A move event's button() is always NoButton, so the test used for presses would block every
    // drag.
    emit dragged(e->globalPosition().toPoint());
}

void IndicatorTitle::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit released(e->globalPosition().toPoint());
}

void IndicatorTitle::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends the second press here, not to mousePressEvent: a double click emits pressed,
    // released, doubleClicked, released.
    if (e->button() == Qt::LeftButton) emit doubleClicked();
}

}  // namespace zeadc

/*
 * Turns clicks on either of two icons, a QSystemTrayIcon or a TrayStandIn window, into the same
 * mouse codes for one callback. show() picks the icon that fits the desktop at that moment and
 * starts a timer; each tick compares the presence of a tray host with usingStandIn_ and switches
 * when the two disagree. Both icons are built on first use, then hidden and shown again rather
 * than rebuilt. hide() stops the timer and hides whichever icons exist.
 */
#include "qt/QtTray.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>

#include "qt/Icons.h"
#include "window/MainWindow.h"
#include "window/ShellView.h"

namespace zeadc {

namespace {

// How often a shown icon looks for a tray host that started or ended.
constexpr int kWatchMs = 1000;
constexpr int kCornerMargin = 8;

constexpr const char* kStandInTitle = "ЗЕ-VED1 — значок";
constexpr const char* kNoTrayNotice =
    "На этом рабочем столе нет области уведомлений (трея). Окно программы убрано в значок "
    "в правом нижнем углу экрана: щелчок по значку возвращает окно, правая кнопка открывает "
    "меню трея.";

}  // namespace

TrayStandIn::TrayStandIn(std::function<void(int)> onMouse)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      onMouse_(std::move(onMouse)) {
    setWindowTitle(QString::fromUtf8(kStandInTitle));
    setToolTip(QString::fromUtf8(kMainCaption));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 8, 4);
    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(32, 32));
    auto* words = new QLabel(QString::fromUtf8("ЗЕ-VED1\nРазвернуть"), this);
    row->addWidget(icon);
    row->addWidget(words);
}

void TrayStandIn::mouseReleaseEvent(QMouseEvent* event) {
    // Qt keeps sending mouse events to the pressed widget, so dragging off it before the release
    // cancels the click.
    if (!rect().contains(event->position().toPoint())) return;
    if (event->button() == Qt::LeftButton) onMouse_(kTrayLeftButtonUp);
    if (event->button() == Qt::RightButton) onMouse_(kTrayRightButtonUp);
}

// Qt delivers a double click as press, release, double click, release: the callback gets
// kTrayLeftButtonUp before this code, and again after it if the window is still shown.
void TrayStandIn::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) onMouse_(kTrayLeftDoubleClick);
}

void TrayStandIn::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the widget visible; QtTray::hide() still works, as hiding
    // sends no close event.
    event->ignore();
}

QtTray::QtTray(std::function<void(int)> onMouse) : onMouse_(std::move(onMouse)) {
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { follow(); });
}

QtTray::~QtTray() {
    // The box has no parent. If it was closed already, it deleted itself and the QPointer is null,
    // which makes this a no-op.
    delete notice_.data();
}

bool QtTray::standInShown() const {
    return standIn_ && standIn_->isVisible();
}

void QtTray::show() {
    shown_ = true;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        useTrayHost();
    else
        useStandIn();
    watch_.start();
}

void QtTray::hide() {
    shown_ = false;
    watch_.stop();
    if (icon_) icon_->hide();
    if (standIn_) standIn_->hide();
}

void QtTray::follow() {
    if (!shown_) return;
    const bool host = QSystemTrayIcon::isSystemTrayAvailable();
    if (host && usingStandIn_) useTrayHost();
    if (!host && !usingStandIn_) useStandIn();
}

void QtTray::useTrayHost() {
    usingStandIn_ = false;
    if (standIn_) standIn_->hide();
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>(applicationIcon());
        icon_->setToolTip(QString::fromUtf8(kMainCaption));
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Other reasons, such as a middle click, send nothing.
                    if (reason == QSystemTrayIcon::Trigger) onMouse_(kTrayLeftButtonUp);
                    if (reason == QSystemTrayIcon::DoubleClick) onMouse_(kTrayLeftDoubleClick);
                    if (reason == QSystemTrayIcon::Context) onMouse_(kTrayRightButtonUp);
                });
    }
    icon_->show();
}

void QtTray::useStandIn() {
    usingStandIn_ = true;
    if (icon_) icon_->hide();
    if (!standIn_) standIn_ = std::make_unique<TrayStandIn>(onMouse_);
    // The size must be settled before the first show, because the position below is computed from
    // it.
    standIn_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        standIn_->move(area.right() - standIn_->width() - kCornerMargin,
                       area.bottom() - standIn_->height() - kCornerMargin);
    }
    standIn_->show();
    standIn_->raise();
    tellWhereTheWindowWent();
}

void QtTray::tellWhereTheWindowWent() {
    // Once a run: after that the operator knows the stand-in.
    if (told_) return;
    told_ = true;
    notice_ = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kMainCaption),
                              QString::fromUtf8(kNoTrayNotice), QMessageBox::Ok);
    notice_->setAttribute(Qt::WA_DeleteOnClose);
    notice_->setModal(false);
    notice_->show();
}

}  // namespace zeadc

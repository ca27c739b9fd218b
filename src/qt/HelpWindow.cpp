#include "qt/HelpWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "window/MainWindow.h"

namespace zeadc {

namespace {
constexpr int kWidth = 760;
constexpr int kHeight = 640;
// At most this share of the screen, so that a window manager's frame fits around it too.
constexpr double kMostOfScreen = 0.9;
}  // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QString::fromUtf8("Справка — ") + QString::fromUtf8(kMainCaption));
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    auto* back = new QPushButton(QString::fromUtf8("Назад"), this);
    auto* home = new QPushButton(QString::fromUtf8("В начало"), this);
    close_ = new QPushButton(QString::fromUtf8("Закрыть"), this);
    back->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(home, &QPushButton::clicked, browser_, [this] {
        browser_->home();
        browser_->verticalScrollBar()->setValue(0);
    });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    close_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(home);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(browser_, 1);
    column->addLayout(buttons);

    // As any viewer window closes: Esc and the desktop's close keys (Ctrl+W, or what its
    // style names), each once, or two shortcuts on one key would cancel each other.
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(k)) keys.push_back(k);
    auto* closing = new QAction(this);
    closing->setShortcuts(keys);
    closing->setShortcutContext(Qt::WindowShortcut);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);
    resize(kWidth, kHeight);
}

void HelpWindow::showPage(const QString& file, QWidget* near) {
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    browser_->home();
    browser_->verticalScrollBar()->setValue(0);
    placeWithinScreen(near);
    show();
    raise();
    activateWindow();
    browser_->setFocus();
}

void HelpWindow::placeWithinScreen(QWidget* near) {
    const QScreen* screen =
        near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QSize most(static_cast<int>(room.width() * kMostOfScreen),
                     static_cast<int>(room.height() * kMostOfScreen));
    // The first time in the middle of the screen; afterwards where the operator left it,
    // brought back within the screen should that have changed.
    QRect want = placed_ ? frameGeometry() : QRect(QPoint(), size().boundedTo(most));
    want.setSize(want.size().boundedTo(most));
    if (!placed_) want.moveCenter(room.center());
    want.moveLeft(std::clamp(want.left(), room.left(), room.right() + 1 - want.width()));
    want.moveTop(std::clamp(want.top(), room.top(), room.bottom() + 1 - want.height()));
    resize(want.size() - (frameGeometry().size() - size()));
    move(want.topLeft());
    placed_ = true;
}

}  // namespace zeadc

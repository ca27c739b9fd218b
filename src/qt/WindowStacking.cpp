#include "qt/WindowStacking.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace zeadc {

namespace {

// Menus, tool tips and the like stand above everything already; the tray icon's window
// lives inside the tray host's and draws nothing once restacked.
bool needsRaising(const QWidget& w) {
    if (w.windowFlags().testFlag(Qt::BypassWindowManagerHint) || w.inherits("QSystemTrayIconSys"))
        return false;
    switch (w.windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return !w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }
}

}  // namespace

WindowStacking::WindowStacking(QWidget& mainWindow) : main_(&mainWindow) {
    qApp->installEventFilter(this);
}

WindowStacking::~WindowStacking() {
    qApp->removeEventFilter(this);
}

bool WindowStacking::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w == main_ || !needsRaising(*w)) return false;
    // The show event comes before the window is mapped: the window manager learns of the
    // layer as it maps the window, and puts it on top of that layer.
    if (QWindow* handle = w->windowHandle())
        if (!handle->flags().testFlag(Qt::WindowStaysOnTopHint))
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    return false;
}

}  // namespace zeadc

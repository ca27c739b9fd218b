#pragma once

// The tray icon, on any desktop. Where a tray host runs (a panel's notification area, or
// a StatusNotifier watcher) the icon sits there. Where none does (GNOME on Wayland, weston,
// a bare window manager), a small stand-in window in the lower right corner of the screen
// takes its place and answers the same clicks, and the first time in a run the program
// says where the window went. While the icon is shown the program watches for a tray host
// that starts or ends and moves the icon between the two.

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QMessageBox;
class QSystemTrayIcon;

namespace zeadc {

// The stand-in: the program's icon and a word saying what a click does.
class TrayStandIn final : public QFrame {
  public:
    explicit TrayStandIn(std::function<void(int)> onMouse);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The way back while the window is away: a window manager's close (Alt+F4) leaves it.
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void(int)> onMouse_;
};

class QtTray final : public QObject {
  public:
    // Told the mouse message of a click on the icon (kTrayLeftButtonUp, ...).
    explicit QtTray(std::function<void(int)> onMouse);
    ~QtTray() override;

    void show();
    void hide();
    // Where the icon stands now: in the tray host's area, or as the stand-in window.
    bool inTrayHost() const { return shown_ && !usingStandIn_; }
    bool standInShown() const;

  private:
    void follow();
    void useTrayHost();
    void useStandIn();
    void tellWhereTheWindowWent();

    std::function<void(int)> onMouse_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<TrayStandIn> standIn_;
    QPointer<QMessageBox> notice_;
    QTimer watch_;
    bool shown_ = false;
    bool usingStandIn_ = false;
    bool told_ = false;
};

}  // namespace zeadc

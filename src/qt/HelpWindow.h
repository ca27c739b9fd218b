#pragma once

// The help window: the help page in a browser, with a button row to close it. It closes
// by its button "Закрыть", by Esc or Ctrl+W, and by the close box a window manager gives
// it; it always opens within the screen the main window stands on, also where no window
// manager places it (it would stand at 0,0 over the main window's menu).

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace zeadc {

class HelpWindow final : public QWidget {
    Q_OBJECT
  public:
    HelpWindow();
    // Shows the page from its top, beside `near` (the main window), within the screen.
    void showPage(const QString& file, QWidget* near);
    QTextBrowser* browser() const { return browser_; }
    QPushButton* closeButton() const { return close_; }

  private:
    void placeWithinScreen(QWidget* near);

    QTextBrowser* browser_;
    QPushButton* close_;
    bool placed_ = false;
};

}  // namespace zeadc

#pragma once

// Keeps every window the program opens above its channel indicators. The indicators stay
// above other programs' windows; so does each dialog, box and settings window of the
// program while it is shown, and a window mapped later stands above those mapped before.
// Without that the indicators would cover the buttons of the program's own dialogs.

#include <QObject>
#include <QPointer>

class QWidget;

namespace zeadc {

class WindowStacking final : public QObject {
  public:
    // The main window stays an ordinary window: other programs may cover it.
    explicit WindowStacking(QWidget& mainWindow);
    ~WindowStacking() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> main_;
};

}  // namespace zeadc

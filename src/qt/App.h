#pragma once

// The front end of the program: the Qt services, the start-up object and one view per
// window, created and wired together once.

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/Project1.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/PictureServices.h"
#include "platform/ToneQueue.h"
#include "qt/AlsaSpeaker.h"
#include "qt/FormView.h"
#include "qt/FramePacer.h"
#include "qt/HelpWindow.h"
#include "qt/HistoryView.h"
#include "qt/IndicatorView.h"
#include "qt/QtCanvas.h"
#include "qt/QtColourPicker.h"
#include "qt/QtFontChooser.h"
#include "qt/QtMessageBoxes.h"
#include "qt/QtPictures.h"
#include "qt/QtSerialPort.h"
#include "qt/QtTimerEngine.h"
#include "qt/QtTranslations.h"
#include "qt/QtTray.h"
#include "qt/TerminationSignals.h"
#include "qt/WindowStacking.h"
#include "window/ShellView.h"

#include <QMenu>

namespace zeadc {

class TForm1;

class QtDesktop final : public Desktop {
  public:
    DesktopSize size() const override;
};

class QtShell final : public QObject, public ShellView {
    Q_OBJECT
  public:
    QtShell();
    ~QtShell() override;
    void setMainWindow(QWidget* w) { main_ = w; }
    void setTrayMenu(QMenu* menu) { trayMenu_ = menu; }
    std::function<void(int mouseMessage)> onTrayMessage;

    bool showTrayIcon(bool on) override;
    void popupTrayMenu(int x, int y) override;
    void bringToFront() override;
    void minimize() override;
    void restore() override;
    void openHelp(const std::string& path) override;
    void quit() override;
    // The program has been told to end (its exit went through).
    bool quitRequested() const { return quitRequested_; }
    std::pair<int, int> cursorPos() const override;
    const QtTray& tray() const { return tray_; }
    // The help window, once help has been opened.
    HelpWindow* help() const { return help_.get(); }

  private:
    QPointer<QWidget> main_;
    QMenu* trayMenu_ = nullptr;
    QtTray tray_;
    std::unique_ptr<HelpWindow> help_;
    bool quitRequested_ = false;
};

class App {
  public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Project1& project() { return *project_; }
    FormView& mainView() { return *views_.front(); }
    // One view per window, in start-up order.
    const std::vector<std::unique_ptr<FormView>>& views() const { return views_; }
    QtCanvas& canvas() { return canvas_; }
    QtMessageBoxes& boxes() { return boxView_; }
    EventDispatcher& dispatcher() { return dispatcher_; }
    FramePacer& pacer() { return pacer_; }
    QtShell& shell() { return shell_; }
    // The exit command "Выход": the close box, the window manager, logout and the
    // termination signals all end the program through it.
    void exitProgram();
    // A termination signal: the exit, with nobody there to answer its questions.
    void endBySignal();

  private:
    void buildViews();
    void buildMenus();
    void addCommand(QMenu& menu, const CommandDeclaration* command, bool tray);
    TForm1& mainWindow();
    void reportChartPanel();

    // First: every dialog and box made afterwards speaks Russian.
    RussianQtTexts qtTexts_;
    QtMessageBoxes boxView_;
    MessageBoxes boxes_;
    EventDispatcher dispatcher_;
    QtTimerEngine timers_;
    QtSerialPort port_;
    QtDesktop desktop_;
    SystemClock clock_;
    AlsaSpeaker speaker_;
    // Every tone goes through the queue: none holds up the event loop, and the device
    // is used by the queue's thread alone.
    ToneQueue tones_{speaker_};
    QtColourPicker colourPicker_;
    QtCanvas canvas_;
    QtShell shell_;
    QtFontChooser fonts_;
    QtPictureCodecs pictureCodecs_;
    QtPictureDialogs pictureDialogs_;
    QtPrinter printer_;
    PictureServices pictures_{canvas_, pictureDialogs_, printer_, pictureCodecs_};
    // Every view brings the screen up to date on the one frame clock.
    FramePacer pacer_;
    std::unique_ptr<Project1> project_;
    std::vector<std::unique_ptr<FormView>> views_;
    // The indicators have a view of their own, which docks them into one another.
    std::vector<std::unique_ptr<IndicatorView>> indicatorViews_;
    // The history window has a view of its own, around its chart.
    std::unique_ptr<HistoryView> historyView_;
    std::unique_ptr<QMenu> trayMenu_;
    std::string lastHint_;
    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<WindowStacking> stacking_;
    bool exiting_ = false;
};

}  // namespace zeadc

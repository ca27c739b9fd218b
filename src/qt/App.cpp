#include "qt/App.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>

#include "app/Unit1.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ProgramDir.h"
#include "qt/Icons.h"
#include "qt/PictureView.h"
#include "window/Commands.h"

namespace zeadc {

namespace {
QtCanvas makeDesktopCanvas(const Desktop& desktop) {
    const DesktopSize d = desktop.size();
    return QtCanvas(d.width, d.height);
}
}  // namespace

DesktopSize QtDesktop::size() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->size().width(), screen->size().height()};
}

QtShell::QtShell()
    : tray_([this](int mouseMessage) {
          if (onTrayMessage) onTrayMessage(mouseMessage);
      }) {}

QtShell::~QtShell() = default;

bool QtShell::showTrayIcon(bool on) {
    // Every desktop has a way back: a tray host's icon, or the stand-in where none runs.
    if (on)
        tray_.show();
    else
        tray_.hide();
    return true;
}

void QtShell::popupTrayMenu(int x, int y) {
    if (trayMenu_) trayMenu_->popup(QPoint(x, y));
}

void QtShell::bringToFront() {
    if (main_) main_->activateWindow();
}

void QtShell::minimize() {
    if (main_) main_->showMinimized();
}

void QtShell::restore() {
    if (!main_) return;
    main_->showNormal();
    main_->raise();
    main_->activateWindow();
}

void QtShell::openHelp(const std::string& path) {
    // The help page ships beside the program, or in the installed data folder; a copy in
    // the working directory wins.
    QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file)) file = QString::fromStdString(shippedPath(path));
    if (!QFileInfo::exists(file))
        throw FileError("Не найден файл справки \"" + absolutePath(path) + "\"");
    if (!help_) help_ = std::make_unique<HelpWindow>();
    help_->showPage(file, main_);
}

void QtShell::quit() {
    quitRequested_ = true;
    QCoreApplication::quit();
}

std::pair<int, int> QtShell::cursorPos() const {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

App::App()
    : boxes_(boxView_),
      dispatcher_(boxes_),
      timers_(dispatcher_),
      canvas_(makeDesktopCanvas(desktop_)) {
    boxView_.setModel(&boxes_);
    if (!qtTexts_.loaded())
        qWarning(
            "zeadc: нет русского перевода Qt (qtbase_ru из пакета qt6-translations-l10n): "
            "стандартные окна выбора будут на английском");
    // The program ends by its exit command or the main window's close box only: closing the
    // last visible window while the main one sits in the tray must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    project_ =
        std::make_unique<Project1>(Services{port_, timers_, desktop_, clock_, tones_, canvas_,
                                            shell_, dispatcher_, colourPicker_, fonts_, pictures_});
    // A command whose picture nobody paints stops start-up by its name.
    project_->commands().checkGlyphs(
        [](std::string_view glyph) { return glyphPainters().has(glyph); });
    buildViews();
    buildMenus();
    shell_.setMainWindow(&mainView());
    stacking_ = std::make_unique<WindowStacking>(mainView());
    pictureDialogs_.setParent(&mainView());
    printer_.setParent(&mainView());
    shell_.onTrayMessage = [this](int message) {
        dispatcher_.runEvent([&] { mainWindow().TrayCallback(message); });
    };
    dispatcher_.runEvent([this] { project_->create(); });
    reportChartPanel();
    signals_ = std::make_unique<TerminationSignals>([this] { endBySignal(); });
    // Logout: the exit's steps run while the session still waits; when they fail (the
    // settings could not be written) the logout is cancelled where the session allows.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &shell_,
                     [this](QSessionManager& manager) {
                         exitProgram();
                         if (!shell_.quitRequested() && manager.allowsInteraction()) {
                             manager.release();
                             manager.cancel();
                         }
                     });
}

void App::exitProgram() {
    // A signal or a second close while the exit waits in a question box must not start it
    // again inside itself.
    if (exiting_) return;
    exiting_ = true;
    dispatcher_.runEvent([this] { mainWindow().N11Click(); });
    exiting_ = false;
}

void App::endBySignal() {
    // Nobody may be there to answer a question, and a signal that waited for one would not
    // end the program: the exit's question whether to write over a settings file that could
    // not be read, open now or asked later, is answered "Нет" (the file stays as it is).
    boxView_.answerEveryQuestion(Answer::No);
    exitProgram();
    // Settings that could not be written keep the program going: the operator answers again.
    if (!shell_.quitRequested()) boxView_.answerEveryQuestion(std::nullopt);
}

App::~App() = default;

void App::buildViews() {
    auto hints = [this](const std::string& hint) {
        if (hint == lastHint_) return;
        lastHint_ = hint;
        dispatcher_.runEvent([&] { mainWindow().ApplicationEvents1Hint(hint); });
    };
    for (Window* window : project_->windows()) {
        if (auto* indicator = dynamic_cast<TForm11*>(window))
            indicatorViews_.push_back(
                std::make_unique<IndicatorView>(*indicator, dispatcher_, pacer_));
        else if (auto* history = dynamic_cast<TFormHistory*>(window))
            historyView_ = std::make_unique<HistoryView>(*history, dispatcher_);
        else
            views_.push_back(
                std::make_unique<FormView>(window->form(), dispatcher_, pacer_, hints));
    }
    FormView& main = mainView();
    main.setWindowIcon(applicationIcon());
    main.onLayout = [this] { reportChartPanel(); };
    // Closing the main window any way runs the exit command: outputs off, port closed,
    // settings written; the window stays when the settings cannot be written.
    // The exit's own quit closes the main window too: that close goes through, or it would
    // cancel the quit.
    main.onCloseBox = [this] {
        if (shell_.quitRequested()) return true;
        exitProgram();
        return false;
    };
}

void App::reportChartPanel() {
    TForm1& f = mainWindow();
    QWidget* panel = mainView().widgetFor(f.Panel3);
    if (!panel) return;
    f.setChartPanelSize(panel->width(), panel->height());
    f.Label6.setBounds(0, 0, panel->width(), 24);
}

void App::addCommand(QMenu& menu, const CommandDeclaration* command, bool tray) {
    if (!command) {
        menu.addSeparator();
        return;
    }
    const std::string& caption = tray ? command->trayItem : command->menuItem;
    QAction* a = menu.addAction(glyphIcon(command->glyph), QString::fromStdString(caption));
    QObject::connect(a, &QAction::triggered,
                     [this, &run = command->run] { dispatcher_.runEvent(run); });
}

void App::buildMenus() {
    auto* bar = new QMenuBar(&mainView());
    for (const CommandSet::Menu& menu : project_->commands().menus()) {
        QMenu* m = bar->addMenu(QString::fromStdString(menu.title));
        for (const CommandDeclaration* command : menu.items) addCommand(*m, command, false);
    }
    mainView().setMenuBar(bar);

    trayMenu_ = std::make_unique<QMenu>();
    for (const CommandDeclaration* command : project_->commands().tray())
        addCommand(*trayMenu_, command, true);
    shell_.setTrayMenu(trayMenu_.get());
}

TForm1& App::mainWindow() {
    return project_->window<TForm1>();
}

}  // namespace zeadc

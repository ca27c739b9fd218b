#include <QApplication>
#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/ExportCommand.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "qt/App.h"
#include "qt/DisplayTransport.h"

#ifndef ZEADC_VERSION
#define ZEADC_VERSION "0"
#endif

namespace {

constexpr const char* kHelp =
    "Использование: zeadc [--help] [--version]\n"
    "               zeadc --export-csv ФАЙЛ [--preset excel|analysis] [--from чч:мм:сс]\n"
    "                     [--to чч:мм:сс] [-o ВЫХОД]\n"
    "\n"
    "ЗЕ-VED1 зелонский АЦП: опрос пятиканального 10-битного АЦП на последовательном\n"
    "порту, график пяти каналов, сигнализация, управление шестью выходами по порогам\n"
    "и формулам, файл детализации, снимки и печать графика.\n"
    "\n"
    "Программа работает в текущей папке: там она хранит настройки (ZE_adc.dat), формулы\n"
    "(ZE_adcFX.ini), файлы детализации и снимки графика. Запускайте её из своей рабочей\n"
    "папки; ярлык в меню запускает её в папке ~/zeadc.\n"
    "\n"
    "Порт: в окне «Настройка COM-порта» нажмите «Опрос портов», выберите или впишите\n"
    "порт и скорость, затем нажмите «Включить порт». Без АЦП запустите zeadc-sim и\n"
    "впишите напечатанный им порт или включите «Эмуляцию» в меню «Настройка».\n"
    "\n"
    "  --help     показать эту справку и выйти\n"
    "  --version  показать версию и выйти\n";

// What the program says when it cannot reach a display, instead of Qt's abort.
void noDisplay() {
    // With DISPLAY=:5 the line names ":5" in brackets; when the variable is unset or empty the
    // brackets are left out.
    const char* display = std::getenv("DISPLAY");
    std::string line = "zeadc: нет дисплея";
    if (display && *display)
        line += std::string(" (не удаётся подключиться к DISPLAY=") + display + ")";
    line += ": программу нужно запускать в графическом сеансе.\n";
    std::fputs(line.c_str(), stderr);
    // _Exit flushes no streams and runs no destructors, which suits a call from inside the
    // QApplication constructor, but it makes this flush necessary.
    std::fflush(stderr);
    std::_Exit(1);
}

// While the application connects to the display, Qt's own lines are held back: a failure
// ends in the one line above, a success lets them through.
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Qt aborts once a handler returns from a fatal message, so this branch must not return;
    // noDisplay ends the process.
    if (type == QtFatalMsg) noDisplay();
    held.push_back({type, text});
}

void releaseStartupMessages() {
    // Must come before the replay: with the holding handler still installed, each replayed line
    // would go back into held.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : std::exchange(held, {})) {
        const QByteArray text = m.text.toLocal8Bit();
        switch (m.type) {
            case QtDebugMsg:
                // The text is an argument and not the format, so a percent sign in it prints as it
                // stands.
                qDebug("%s", text.constData());
                break;
            case QtInfoMsg:
                qInfo("%s", text.constData());
                break;
            // Critical messages come out as warnings too; a fatal one cannot be here, because it
            // ended the process.
            default:
                qWarning("%s", text.constData());
                break;
        }
    }
}

// Checks only that a variable is set and not empty; no connection is tried. QT_QPA_PLATFORM counts
// because it can select a platform that needs no display server, such as offscreen.
bool hasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Where both an X server and a Wayland compositor are offered, the program runs on X11
// (XWayland under a Wayland desktop): Wayland lets no program place its windows, keep one
// above the others or dock it. A platform the operator chose (QT_QPA_PLATFORM, -platform)
// stands.
void preferX11(int argc, char** argv) {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && *chosen) return;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    // An X server that does not answer (a DISPLAY left from another session) leaves Wayland.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", wayland && *wayland ? "xcb;wayland" : "xcb", 1);
}

bool isHelp(const char* a) {
    return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
}

void printHelp() {
    std::fputs(kHelp, stdout);
    std::fputs(zeadc::kExportCsvHelp, stdout);
}

std::string standardOutputError() {
    return "Ошибка записи в стандартный вывод. " + zeadc::systemReason(errno);
}

// The export for scripts runs here, before anything of the window system. A standard output
// that takes nothing (a full disk, a closed pipe) ends the export as a failure.
int exportCsv(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto say = [](std::string_view b) { std::fwrite(b.data(), 1, b.size(), stderr); };
    const int status = zeadc::runExportCommand(
        args,
        [](std::string_view b) {
            if (std::fwrite(b.data(), 1, b.size(), stdout) != b.size())
                throw zeadc::FileError(standardOutputError());
        },
        say);
    if (status != 0 || std::fflush(stdout) == 0) return status;
    say("zeadc: " + standardOutputError() + "\n");
    return 1;
}

// Handles the program's own options; returns an exit status, or -1 to go on.
int handleOptions(int argc, char** argv) {
    const bool exporting = std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::strcmp(a, zeadc::kExportCsvOption) == 0;
    });
    if (exporting) {
        if (std::any_of(argv + 1, argv + argc, isHelp)) {
            printHelp();
            return 0;
        }
        return exportCsv(argc, argv);
    }
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (isHelp(a)) {
            printHelp();
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("zeadc (ЗЕ-VED1 зелонский АЦП), версия %s\n", ZEADC_VERSION);
            return 0;
        }
        // Single-dash options are Qt's own (-platform, -display, ...).
        if (std::strncmp(a, "--", 2) == 0) {
            std::fprintf(stderr, "zeadc: неизвестный параметр «%s». Справка: zeadc --help\n", a);
            return 2;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = handleOptions(argc, argv); status >= 0) return status;
    if (!hasDisplay()) noDisplay();
    preferX11(argc, argv);
    zeadc::sendWindowsThroughTheSocket();
    previousHandler = qInstallMessageHandler(holdStartupMessage);
    QApplication application(argc, argv);
    releaseStartupMessages();
    QApplication::setApplicationName("zeadc");
    QApplication::setApplicationVersion(ZEADC_VERSION);
    // Numbers in the interface follow the locale's decimal separator, a comma by default.
    zeadc::setDecimalSeparator(zeadc::decimalSeparatorFromEnvironment());
    zeadc::App app;
    return QApplication::exec();
}

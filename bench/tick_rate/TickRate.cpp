// Runs the real front end with the emulator at "Скорость, мкс." = 1 for a few seconds,
// then prints measurement ticks per second and the CPU time used per wall second.
// With --screenshot FILE it saves a picture of the screen at the end instead.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Conversions.h"
#include "qt/App.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    std::string interval = "1";
    int seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--interval") && i + 1 < argc) interval = argv[++i];
    }
    // A working directory of its own, so no settings file of the operator is read or written.
    const auto dir = std::filesystem::temp_directory_path() / "zeadc-tick-rate";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::filesystem::remove("ZE_adc.dat");

    QApplication application(argc, argv);
    zeadc::setDecimalSeparator(',');
    zeadc::App app;
    zeadc::TForm1& form = app.project().Form1;
    app.mainView().resize(form.width(), screenshot.empty() ? 387 : 420);

    long ticks = 0;
    auto tick = form.Timer2.onTimer;
    form.Timer2.onTimer = [&] {
        ++ticks;
        tick();
    };
    app.project().state.PollIntervalEdit.setText(interval);
    app.dispatcher().runEvent([&] { form.N23Click(); });

    QElapsedTimer wall;
    const double cpuStart = cpuSeconds();
    wall.start();
    QTimer::singleShot(seconds * 1000, [&] {
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuStart;
        if (screenshot.empty()) {
            std::printf("ticks per second: %.0f\n", static_cast<double>(ticks) / elapsed);
            std::printf("CPU use: %.0f%% of one core (%.2f s CPU in %.2f s)\n",
                        100.0 * cpu / elapsed, cpu, elapsed);
        } else {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QRect r = app.mainView().frameGeometry();
            screen->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                .save(QString::fromStdString(screenshot));
            std::printf("screenshot: %s\n", screenshot.c_str());
        }
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

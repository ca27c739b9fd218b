// Runs the real front end with the emulator at "Скорость, мкс." = 1 for a few seconds,
// then prints measurement ticks per second and the CPU time used per wall second.
// With --indicators the five channel indicators are shown, and their repaints and new
// layouts per second are printed beside. With --screenshot FILE it saves a picture of
// the main window (and the indicators, when shown) at the end instead.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Conversions.h"
#include "qt/App.h"
#include "qt/IndicatorView.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<zeadc::IndicatorView*> indicatorViews() {
    std::vector<zeadc::IndicatorView*> views;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* v = qobject_cast<zeadc::IndicatorView*>(w)) views.push_back(v);
    return views;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    std::string interval = "1";
    int seconds = 5;
    bool indicators = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--interval") && i + 1 < argc) interval = argv[++i];
        if (!std::strcmp(argv[i], "--indicators")) indicators = true;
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
    // A screenshot of the main window alone shows its status bar whole; with the indicators
    // shown it keeps the height they were placed below.
    if (!screenshot.empty() && !indicators) app.mainView().resize(form.width(), 420);

    long ticks = 0;
    auto tick = form.Timer2.onTimer;
    form.Timer2.onTimer = [&] {
        ++ticks;
        tick();
    };
    app.project().state.PollIntervalEdit.setText(interval);
    app.dispatcher().runEvent([&] {
        if (indicators)
            for (auto& toggle : form.IndicatorToggle) toggle.click();
        form.N23Click();
    });

    QElapsedTimer wall;
    const double cpuStart = cpuSeconds();
    int paintsStart = 0, layoutsStart = 0;
    // Counted from the first frame on: showing the windows paints them once.
    QTimer::singleShot(100, [&] {
        for (auto* v : indicatorViews())
            paintsStart += v->paintCount(), layoutsStart += v->layoutCount();
    });
    wall.start();
    QTimer::singleShot(seconds * 1000, [&] {
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuStart;
        if (screenshot.empty()) {
            std::printf("indicators %s\n", indicators ? "shown" : "hidden");
            std::printf("ticks per second: %.0f\n", static_cast<double>(ticks) / elapsed);
            std::printf("CPU use: %.0f%% of one core (%.2f s CPU in %.2f s)\n",
                        100.0 * cpu / elapsed, cpu, elapsed);
            if (indicators) {
                int paints = -paintsStart, layouts = -layoutsStart;
                for (auto* v : indicatorViews())
                    paints += v->paintCount(), layouts += v->layoutCount();
                const double counted = elapsed - 0.1;
                std::printf("indicator repaints per second, each of 5: %.1f\n",
                            paints / counted / 5.0);
                std::printf("indicator new layouts per second, each of 5: %.1f\n",
                            layouts / counted / 5.0);
            }
        } else {
            QScreen* screen = QGuiApplication::primaryScreen();
            QRect r = app.mainView().frameGeometry();
            for (auto* v : indicatorViews())
                if (v->isWindow() && v->isVisible()) r = r.united(v->frameGeometry());
            screen->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                .save(QString::fromStdString(screenshot));
            std::printf("screenshot: %s\n", screenshot.c_str());
        }
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

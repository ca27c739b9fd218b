// Runs the real front end with the emulator at "Скорость, мкс." = 1 for a few seconds,
// then prints measurement ticks per second and the CPU time used per wall second and per
// tick (every thread of the program counted): first with no formulas, then with five
// formulas using functions and six outputs watching them. With --detail a third phase adds
// the detail log recording at "MAX показаний в 1 сек". With --indicators the five channel
// indicators are shown, and their repaints and new layouts per second are printed beside.
// Window paints a second are printed too (each one's pixels go to the display). With
// --screenshot FILE it saves a picture of the screen at the end instead.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "detail_log/UnitDet.h"
#include "formula/UnitFX.h"
#include "outputs/Unit10.h"
#include "platform/Conversions.h"
#include "qt/App.h"
#include "qt/DisplayTransport.h"
#include "qt/IndicatorView.h"

namespace {

// The keypad's slide takes about two seconds.
constexpr int kSlideSettleMs = 3000;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Five formulas with functions over all five channels, outputs 1..5 watching F1..F5 and
// output 6 watching channel 1, the windows open as an operator would have them.
void useFormulasAndOutputs(zeadc::Project1& p) {
    const char* formulas[] = {"sin(v1)*cos(v2)+sqrt(abs(v3))", "exp(-v1)*ln(1+abs(v2))",
                              "arctan(v4)-tanh(v5)+v1^2", "H(v1-v2)*sign(v3)+coth(1+abs(v4))",
                              "arcsin(v5/20)+sinh(v3/10)"};
    for (std::size_t k = 0; k < 5; ++k)
        p.window<zeadc::TFormFX>().FormulaEdit[k].setText(formulas[k]);
    for (std::size_t k = 0; k < 6; ++k) {
        p.window<zeadc::TForm10>().SourceBox[k].setItemIndex(k < 5 ? static_cast<int>(k) + 6 : 1);
        p.window<zeadc::TForm10>().OnEdit[k].setText("1");
        p.window<zeadc::TForm10>().OffEdit[k].setText("0,5");
    }
    p.window<zeadc::TForm10>().show();
    p.window<zeadc::TFormFX>().show();
    p.window<zeadc::TFormFX>().Button3Click();  // the keypad slides open
}

// The detail log recording a row at every chance ("MAX показаний в 1 сек").
void recordDetailAtMax(zeadc::Project1& p) {
    p.window<zeadc::TFormDet>().RadioButtons[0].setChecked(true);
    if (!p.window<zeadc::TForm1>().RecordingOn()) p.window<zeadc::TForm1>().Panel4Click();
}

// Whether the object is the reading of an indicator view.
bool isIndicatorReading(const QObject* watched) {
    const auto* view = qobject_cast<const zeadc::IndicatorView*>(watched->parent());
    return view && view->reading() == watched;
}

// Counts the paints of each window: one paint of a window sends its widgets their paint
// events one after another, with no other event between. Counts the repaints and new sizes
// (each a new layout) of the indicators' readings too.
class WindowPaints final : public QObject {
  public:
    WindowPaints() { QCoreApplication::instance()->installEventFilter(this); }
    std::map<QString, long> counts() const { return counts_; }
    // Repaints and new layouts of the five indicators' readings so far.
    std::pair<long, long> indicatorWork() const { return indicatorWork_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        ++events_;
        if (event->type() == QEvent::Resize && isIndicatorReading(watched)) ++indicatorWork_.second;
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        if (isIndicatorReading(watched)) ++indicatorWork_.first;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window != lastWindow_ || events_ != lastPaint_ + 1) ++counts_[window->windowTitle()];
        lastWindow_ = window;
        lastPaint_ = events_;
        return false;
    }

  private:
    std::map<QString, long> counts_;
    std::pair<long, long> indicatorWork_{0, 0};
    long events_ = 0;
    long lastPaint_ = -2;
    const QWidget* lastWindow_ = nullptr;
};

struct Phase {
    const char* name;
    std::function<void()> setUp;
    int settleMs;
};

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    std::string interval = "1";
    int seconds = 5;
    bool indicators = false;
    bool detail = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--interval") && i + 1 < argc) interval = argv[++i];
        if (!std::strcmp(argv[i], "--indicators")) indicators = true;
        if (!std::strcmp(argv[i], "--detail")) detail = true;
    }
    // A working directory of its own, so no settings or detail file of the operator is
    // read or written.
    const auto dir = std::filesystem::temp_directory_path() / "zeadc-tick-rate";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    // As the program does.
    zeadc::sendWindowsThroughTheSocket();
    QApplication application(argc, argv);
    zeadc::setDecimalSeparator(',');
    zeadc::App app;
    zeadc::TForm1& form = app.project().window<zeadc::TForm1>();
    app.mainView().resize(form.width(), screenshot.empty() ? 387 : 420);

    WindowPaints paints;
    std::map<QString, long> paintsStart;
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
    double cpuStart = 0;
    std::pair<long, long> workStart;
    auto beginPhase = [&] {
        ticks = 0;
        workStart = paints.indicatorWork();
        paintsStart = paints.counts();
        cpuStart = cpuSeconds();
        wall.start();
    };
    auto report = [&](const char* what) {
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuStart;
        std::printf(
            "%s: %.0f ticks per second, CPU use %.1f%% of one core, %.1f us CPU per tick "
            "(%.2f s CPU in %.2f s)\n",
            what, static_cast<double>(ticks) / elapsed, 100.0 * cpu / elapsed,
            ticks ? 1e6 * cpu / static_cast<double>(ticks) : 0.0, cpu, elapsed);
        if (indicators) {
            const auto work = paints.indicatorWork();
            std::printf("  indicators shown: %.1f repaints and %.1f new layouts a second each\n",
                        (work.first - workStart.first) / elapsed / 5.0,
                        (work.second - workStart.second) / elapsed / 5.0);
        }
        long total = 0;
        std::string each;
        for (const auto& [title, count] : paints.counts()) {
            const long n = count - paintsStart[title];
            total += n;
            each += " " + title.toStdString() + " " +
                    std::to_string(static_cast<long>(n / elapsed)) + ";";
        }
        std::printf("  window paints: %.0f a second (%s )\n", total / elapsed, each.c_str());
        std::fflush(stdout);
    };
    auto screenshotAndQuit = [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0).save(QString::fromStdString(screenshot));
        std::printf("screenshot: %s\n", screenshot.c_str());
        QCoreApplication::quit();
    };

    std::vector<Phase> phases = {
        {"no formulas", [] {}, 0},
        // Measured once the keypad has slid open: the steady state of an operator's screen.
        {"five formulas, six outputs", [&] { useFormulasAndOutputs(app.project()); },
         kSlideSettleMs},
    };
    if (detail)
        phases.push_back({"five formulas, six outputs, detail log at MAX",
                          [&] { recordDetailAtMax(app.project()); }, 1000});
    if (!screenshot.empty()) phases.erase(phases.begin());

    std::size_t next = 0;
    std::function<void()> runPhase = [&] {
        const Phase& phase = phases[next];
        app.dispatcher().runEvent(phase.setUp);
        QTimer::singleShot(phase.settleMs, [&] {
            beginPhase();
            QTimer::singleShot(seconds * 1000, [&] {
                if (!screenshot.empty() && next + 1 == phases.size()) return screenshotAndQuit();
                if (screenshot.empty()) report(phases[next].name);
                if (++next == phases.size()) return QCoreApplication::quit();
                runPhase();
            });
        });
    };
    runPhase();
    const int result = QApplication::exec();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return result;
}

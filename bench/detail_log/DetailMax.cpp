// The real program at "MAX показаний в 1 сек" with the emulator at "Скорость, мкс." = 1,
// recording on: measurement ticks and rows per second, how far the file on disk lags
// behind the newest row, the bytes its writer wrote, and how long "Стоп" waits at the
// end. A measuring program, run by hand under a display: see run.sh beside this file,
// which also measures the process from outside (disk writes, memory).
//
//   bench_detail_max [--seconds S] [--screenshot FILE]
//   bench_detail_max --prepare-idle N
//
// With --screenshot it saves a picture of the detail-rate window instead. With
// --prepare-idle it only writes, into the working folder, a settings file with recording
// off at detail rate N (1..8) and today's detail file with an unclosed run, for the
// program to be measured at rest there.

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Unit1.h"
#include "detail_log/DetailFile.h"
#include "detail_log/UnitDet.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "qt/App.h"
#include "settings/SettingsRecord.h"

namespace {

// Seconds of the day of the newest row on disk (line 6), or -1.
int newestRowSecond(const std::string& path) {
    if (!zeadc::fileExists(path)) return -1;
    const auto lines = zeadc::splitLines(zeadc::readFilePrefix(path, 4096));
    for (std::size_t i = 6; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() < 8 || l[2] != ':') continue;
        return std::stoi(l.substr(0, 2)) * 3600 + std::stoi(l.substr(3, 2)) * 60 +
               std::stoi(l.substr(6, 2));
    }
    return -1;
}

}  // namespace

// The working folder of a program at rest: recording off at rate choice, a run left open.
int prepareIdle(int choice) {
    zeadc::SettingsRecord r = zeadc::defaultSettingsRecord();
    r.RecordingOn = 0;
    r.DetailRateChoice = choice;
    zeadc::writeSettingsFile(zeadc::kSettingsFileName, r);
    const zeadc::SystemClock clock;
    std::string day;
    for (const auto& l : zeadc::detailHeader(clock.now())) day += zeadc::utf8ToCp1251(l) + "\r\n";
    day += std::string(122, '0') + "\r\n" + zeadc::separatorLine() + "\r\n";
    zeadc::writeFileAtomic(zeadc::detailFileName(clock.now()), day);
    return 0;
}

int main(int argc, char** argv) {
    int seconds = 60;
    std::string screenshot;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--screenshot")) screenshot = argv[++i];
        if (!std::strcmp(argv[i], "--prepare-idle")) return prepareIdle(std::atoi(argv[++i]));
    }
    // A working directory of its own: no settings or detail file of the operator is touched.
    const auto dir = std::filesystem::temp_directory_path() / "zeadc-detail-max";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    QApplication application(argc, argv);
    zeadc::setDecimalSeparator(',');
    zeadc::App app;
    const zeadc::SystemClock clock;
    zeadc::Project1& p = app.project();
    zeadc::TForm1& main = p.window<zeadc::TForm1>();
    zeadc::TFormDet& det = p.window<zeadc::TFormDet>();
    app.mainView().resize(main.width(), 387);

    long ticks = 0, rows = 0;
    auto tick = main.Timer2.onTimer;
    main.Timer2.onTimer = [&] {
        ++ticks;
        tick();
    };
    auto tik = det.Timer1.onTimer;
    det.Timer1.onTimer = [&] {
        ++rows;
        tik();
    };
    if (!screenshot.empty()) {
        app.dispatcher().runEvent([&] { p.command("N38Click")(); });
        QTimer::singleShot(1500, [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            screen
                ->grabWindow(0, det.left() - 10, det.top() - 40, det.width() + 20,
                             det.height() + 50)
                .save(QString::fromStdString(screenshot));
            std::printf("screenshot: %s\n", screenshot.c_str());
            QCoreApplication::quit();
        });
        return QApplication::exec();
    }
    p.state.PollIntervalEdit.setText("1");
    det.RadioButtons[0].setChecked(true);
    app.dispatcher().runEvent([&] {
        if (!main.RecordingOn()) main.Panel4Click();
        main.N23Click();
    });

    // Once a second: rows still to be written and the age of the newest row on disk.
    std::size_t mostPending = 0;
    int mostLagSeconds = 0;
    double pendingSum = 0;
    int samples = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const std::size_t pending = det.detailLog().writer().pending();
        mostPending = std::max(mostPending, pending);
        pendingSum += static_cast<double>(pending);
        ++samples;
        const zeadc::DateTime now = clock.now();
        const int newest = newestRowSecond(zeadc::detailFileName(now));
        if (newest >= 0)
            mostLagSeconds =
                std::max(mostLagSeconds, now.hour * 3600 + now.minute * 60 + now.second - newest);
    });
    sampler.start(1000);

    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, [&] {
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const long ticksRun = ticks, rowsRun = rows;
        const auto stats = det.detailLog().writer().stats();
        QElapsedTimer stop;
        stop.start();
        app.dispatcher().runEvent([&] { main.N3Click(); });
        const double stopMs = static_cast<double>(stop.nsecsElapsed()) / 1e6;
        const std::string path = zeadc::detailFileName(clock.now());
        std::printf("seconds: %.1f\n", elapsed);
        std::printf("measurement ticks per second: %.0f\n", ticksRun / elapsed);
        std::printf("detail rows per second: %.0f (%ld rows)\n", rowsRun / elapsed, rowsRun);
        std::printf("writes: %llu, bytes written per second: %.1f MB/s, longest write %.1f ms\n",
                    static_cast<unsigned long long>(stats.writes),
                    static_cast<double>(stats.bytesWritten) / elapsed / 1e6,
                    static_cast<double>(stats.longestWrite.count()) / 1e6);
        std::printf("journal: %.2f MB/s in %llu syncs\n",
                    static_cast<double>(stats.journalBytes) / elapsed / 1e6,
                    static_cast<unsigned long long>(stats.syncs));
        std::printf("rows not yet on disk, sampled each second: mean %.0f, most %zu\n",
                    samples ? pendingSum / samples : 0.0, mostPending);
        std::printf("age of the newest row on disk: at most %d s\n", mostLagSeconds);
        std::printf("\"Стоп\" with the rest written: %.1f ms; file %.1f MB\n", stopMs,
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6);
        QCoreApplication::quit();
    });
    const int result = QApplication::exec();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return result;
}

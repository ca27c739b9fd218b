// An hour of alarm ticks (7200, 500 ms apart on the clock, run as fast as they go) through
// the alarm monitor and the event journal: once with every channel in its band, as the alarm
// tick runs today with nothing to note, and once with channel 1 crossing its MAX at every
// tick, so that every tick notes an event and the writer appends and syncs it. The CPU of
// the whole process (the writer thread's included) is read before and after each hour; the
// journal's share of a core is the difference over the hour's 3600 s. The writer syncs every
// turn here, more often than the once a second it allows itself, so the figure is an upper
// bound for that part; a third hour syncs every tick's line before the next tick, twice as often as
// a real hour could. The file's growth is compared with the lines the journal holds for the day.
//
//     build/bench/journal/bench_journal [rounds]

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "alarms/AlarmMonitor.h"
#include "alarms/Unit8.h"
#include "journal/EventJournal.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace {

using namespace zeadc;

constexpr int kTicks = 7200;
constexpr double kHourSeconds = 3600;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Hour {
    double cpu = 0;
    std::uint64_t events = 0;
    std::uint64_t syncs = 0;
    std::uintmax_t fileGrowth = 0;
    std::uintmax_t linesHeld = 0;
};

Hour runHour(bool crossing, bool syncEachTick = false) {
    test::TempWorkDir dir;
    test::WindowHarness h;
    setDecimalSeparator(',');
    h.clock.set(DateTime{2008, 3, 15, 1, 0, 0, 0, weekdayOf(2008, 3, 15)});
    TForm8 form(h.ctx);
    form.create(nullptr);
    std::array<Label, kChannels> labels{Label{"Label1"}, Label{"Label2"}, Label{"Label3"},
                                        Label{"Label4"}, Label{"Label5"}};
    ExtremeIndicators indicators{&labels[0], &labels[1], &labels[2], &labels[3], &labels[4]};
    setUpExtremeIndicators(indicators);
    for (int k = 0; k < kChannels; ++k) {
        form.MinEdit[k].setText("1");
        form.MaxEdit[k].setText("5");
        h.state.ChannelEdit[k].setText("3");
    }
    Hour hour;
    const std::string file = journalFileName(h.clock.now());
    const double before = cpuSeconds();
    {
        EventJournal journal(h.clock,
                             JournalWriter::Options{.syncEvery = std::chrono::milliseconds(0),
                                                    .retryEvery = std::chrono::milliseconds(1000)});
        AlarmMonitor monitor(h.state, form, indicators, h.speaker, journal);
        for (int tick = 0; tick < kTicks; ++tick) {
            if (crossing) h.state.ChannelEdit[0].setText(tick % 2 == 0 ? "5,5" : "4,5");
            DateTime t = h.clock.now();
            t.millisecond += 500;
            if (t.millisecond == 1000) {
                t.millisecond = 0;
                if (++t.second == 60) t.second = 0, ++t.minute;
                if (t.minute == 60) t.minute = 0, ++t.hour;
            }
            h.clock.set(t);
            monitor.check();
            if (syncEachTick) journal.writer().flush();
        }
        if (!journal.writer().flush()) std::fprintf(stderr, "the journal could not be written\n");
        hour.cpu = cpuSeconds() - before;
        hour.events = journal.today().size();
        hour.syncs = journal.writer().stats().syncs;
        for (const JournalEvent& e : journal.today()) hour.linesHeld += journalLineBytes(e).size();
    }
    hour.fileGrowth = fileExists(file) ? std::filesystem::file_size(file) : 0;
    return hour;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Hour quiet{1e9}, crossing{1e9}, synced{1e9};
    for (int r = 0; r < rounds; ++r) {
        const Hour q = runHour(false);
        const Hour c = runHour(true);
        const Hour s = runHour(true, true);
        if (q.cpu < quiet.cpu) quiet = q;
        if (c.cpu < crossing.cpu) crossing = c;
        if (s.cpu < synced.cpu) synced = s;
    }
    const auto share = [](double cpu) { return 100 * cpu / kHourSeconds; };
    std::printf("An hour of alarm ticks (%d), the least CPU of %d rounds:\n", kTicks, rounds);
    std::printf("  every channel in band, nothing to note (as today): %8.1f ms, %.5f%% of a core\n",
                quiet.cpu * 1000, share(quiet.cpu));
    std::printf(
        "  channel 1 crossing its MAX at every tick:            %8.1f ms, %.5f%% of a core,"
        " %llu events, %llu syncs\n",
        crossing.cpu * 1000, share(crossing.cpu), static_cast<unsigned long long>(crossing.events),
        static_cast<unsigned long long>(crossing.syncs));
    std::printf(
        "  the same, every tick's line synced before the next tick: %8.1f ms, %.5f%% of a"
        " core, %llu syncs\n",
        synced.cpu * 1000, share(synced.cpu), static_cast<unsigned long long>(synced.syncs));
    std::printf(
        "  the journal's share of a core: %.5f%%, at most %.5f%% with a sync every tick"
        " (target at most 0.1%%)\n",
        share(crossing.cpu - quiet.cpu), share(synced.cpu - quiet.cpu));
    std::printf("  the file grew by %ju bytes; the lines it holds for the day: %ju bytes (%s)\n",
                crossing.fileGrowth, crossing.linesHeld,
                crossing.fileGrowth == crossing.linesHeld ? "equal" : "NOT EQUAL");
    return crossing.fileGrowth == crossing.linesHeld ? 0 : 1;
}

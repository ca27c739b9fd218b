// A day of recording at one row a second, in accelerated time: what the detail log
// writes to disk (day file and journal), how far the day file falls behind the newest
// row, and how long the GUI thread is held, beside today's way of writing it: the whole
// file rewritten for every row.
//
//   bench_detail_day [--dir FOLDER] [--hours H]
//
// 1. The first H hours on the disk, both ways: today's way rewrites the file for every
//    row (as main's writer does when rows come a second apart); the new writer runs on
//    virtual time (a second passes between rows) over the working folder's files.
// 2. The whole day, both ways: today's from the row and header sizes (a rewrite of the
//    file per row), the new writer on virtual time over files held in memory, so that a
//    day's rewrites do not wear the disk this runs on; its byte counts are the store's
//    own, the same as on disk (step 1 shows them side by side).
// 3. The end of the day on the disk: a file of a whole day's rows, "Стоп" both ways.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "detail_log/DetailLog.h"
#include "detail_log/DetailStore.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/Dates.h"
#include "support/FakeDetailDisk.h"

using namespace zeadc;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kDayRows = 86400;

double ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

DateTime secondOfDay(int s) {
    return test::at(2008, 3, 15, s / 3600, (s / 60) % 60, s % 60);
}

std::string rowAt(int s) {
    DetailReadings r;
    for (int k = 0; k < kDetailValues; ++k) r.channels[k] = r.formulas[k] = "3,14159";
    r.fullScale = "10";
    return utf8ToCp1251(detailRow(secondOfDay(s), r));
}

// The second of the day of the newest row of a file's text, or -1.
int newestSecond(const std::string& top) {
    const auto lines = splitLines(top.substr(0, 4096));
    if (lines.size() < 7 || lines[6].size() < 8 || lines[6][2] != ':') return -1;
    return std::stoi(lines[6].substr(0, 2)) * 3600 + std::stoi(lines[6].substr(3, 2)) * 60 +
           std::stoi(lines[6].substr(6, 2));
}

// Today's way: the file read, the row inserted at line 6 and the whole file written again.
std::uint64_t rewriteForOneRow(const std::string& path, const std::string& row) {
    std::vector<std::string> lines = splitLines(readWholeFile(path));
    lines.insert(lines.begin() + 6, row);
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    writeFileAtomic(path, out);
    return out.size();
}

struct NewWay {
    std::uint64_t dayBytes = 0;
    std::uint64_t journalBytes = 0;
    std::uint64_t rewrites = 0;
    int mostBehind = 0;  // seconds the day file lagged its newest row, at most
};

// The new writer's rows of one run on virtual time: a second between rows.
NewWay runNewWay(DetailDisk& disk, int rows, const std::string& path,
                 const std::function<std::string()>& top) {
    DetailStore::Time now{};
    DetailStore store(
        disk, [&] { return now; }, DetailStore::Options{});
    store.recover();
    const auto header =
        std::make_shared<const DetailHeaderLines>(detailHeaderOnDisk(secondOfDay(0)));
    NewWay out;
    for (int s = 0; s < rows; ++s) {
        DetailChange c;
        c.kind = DetailChange::Kind::Row;
        c.path = path;
        c.header = header;
        c.line = rowAt(s);
        store.take({std::move(c)});
        store.work(false);
        const auto until = now + std::chrono::seconds(1);
        for (auto due = store.nextDue(); due <= until; due = store.nextDue()) {
            now = std::max(now, due);
            store.work(false);
        }
        now = until;
        const int newest = newestSecond(top());
        out.mostBehind = std::max(out.mostBehind, s - newest);
    }
    store.work(true);
    out.dayBytes = store.stats().bytesWritten;
    out.journalBytes = store.stats().journalBytes;
    out.rewrites = store.stats().writes;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = std::filesystem::temp_directory_path() / "zeadc-detail-day";
    double hours = 0.25;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--dir")) folder = argv[++i];
        if (!std::strcmp(argv[i], "--hours")) hours = std::atof(argv[++i]);
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setDecimalSeparator(',');
    const std::string path = detailFileName(secondOfDay(0));
    const int rows = static_cast<int>(hours * 3600);
    const double row = static_cast<double>(rowAt(0).size() + 2);
    double header = 0;
    for (const auto& l : detailHeaderOnDisk(secondOfDay(0)))
        header += static_cast<double>(l.size() + 2);
    header += 124;  // the separator under the first run
    // Bytes of the file after n rows, and written when it is rewritten after each of n rows.
    auto fileAfter = [&](double n) { return header + n * row; };
    auto everyRow = [&](double n) { return n * header + row * n * (n + 1) / 2; };

    // 1. The first hours on the disk.
    std::uint64_t todayBytes = 0;
    Steady::duration todayLongest{};
    writeFileAtomic(path, "");
    for (int s = 0; s < rows; ++s) {
        if (s == 0) {
            std::string first;
            for (const auto& l : detailHeaderOnDisk(secondOfDay(0))) first += l + "\r\n";
            first += rowAt(0) + "\r\n" + separatorLine() + "\r\n";
            writeFileAtomic(path, first);
            todayBytes += first.size();
            continue;
        }
        const auto start = Steady::now();
        todayBytes += rewriteForOneRow(path, rowAt(s));
        todayLongest = std::max(todayLongest, Steady::now() - start);
    }
    std::filesystem::remove(path);
    PosixDetailDisk posix;
    const NewWay onDisk = runNewWay(posix, rows, path, [&] {
        return fileExists(path) ? readFilePrefix(path, 4096) : std::string();
    });
    std::printf("first %.2f h at 1 row/s on the disk (%d rows, file %.0f bytes):\n", hours, rows,
                fileAfter(rows));
    std::printf("  written, today (rewrite per row): %.1f MB in %d rewrites, each up to %.1f ms\n",
                static_cast<double>(todayBytes) / 1e6, rows, ms(todayLongest));
    std::printf("  written, new: %.1f MB (day file %.1f MB in %llu rewrites, journal %.2f MB)\n",
                static_cast<double>(onDisk.dayBytes + onDisk.journalBytes) / 1e6,
                static_cast<double>(onDisk.dayBytes) / 1e6,
                static_cast<unsigned long long>(onDisk.rewrites),
                static_cast<double>(onDisk.journalBytes) / 1e6);

    // 2. The whole day.
    test::FakeDetailDisk memory;
    const auto dayStart = Steady::now();
    const NewWay day = runNewWay(memory, kDayRows, path, [&] {
        const auto f = memory.files.find(path);
        return f == memory.files.end() ? std::string() : f->second.bytes.substr(0, 4096);
    });
    const double dayFile = static_cast<double>(memory.files.at(path).bytes.size());
    std::printf("whole day (%d rows), file %.1f MB (simulated in %.0f s):\n", kDayRows,
                dayFile / 1e6, ms(Steady::now() - dayStart) / 1000);
    std::printf("  written, today (rewrite per row): %.1f GB, the file at most 1 s behind\n",
                everyRow(kDayRows) / 1e9);
    std::printf(
        "  written, new: %.2f GB (day file %.2f GB in %llu rewrites, journal %.1f MB), "
        "the file at most %d s behind\n",
        static_cast<double>(day.dayBytes + day.journalBytes) / 1e9,
        static_cast<double>(day.dayBytes) / 1e9, static_cast<unsigned long long>(day.rewrites),
        static_cast<double>(day.journalBytes) / 1e6, day.mostBehind);
    std::printf("  written, today / new: %.0f; new / the file: %.0f\n",
                everyRow(kDayRows) / static_cast<double>(day.dayBytes + day.journalBytes),
                static_cast<double>(day.dayBytes + day.journalBytes) / dayFile);

    // 3. The end of the day on the disk: rows and "Стоп" on a whole day's file.
    {
        std::string bytes = memory.files.at(path).bytes;
        writeFileAtomic(path, bytes);
    }
    MeasurementState state;
    for (int k = 0; k < kChannels; ++k) state.ChannelEdit[k].setText("3,14159");
    FixedClock clock(secondOfDay(kDayRows - 1));
    Steady::duration longestLog{}, stop{};
    {
        DetailLog log(state, clock, {[] { return true; }, [] { return true; }},
                      [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
        for (int i = 0; i < 1000; ++i) {
            const auto start = Steady::now();
            log.Log();
            longestLog = std::max(longestLog, Steady::now() - start);
        }
        const auto start = Steady::now();
        log.CloseDetailBlock();
        log.flush();
        stop = Steady::now() - start;
    }
    const auto start = Steady::now();
    rewriteForOneRow(path, rowAt(0));
    const auto todayStop = Steady::now() - start;
    std::printf("end of the day, file %.1f MB on the disk:\n",
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    std::printf("  longest GUI stall for a row: new %.3f ms (today's writer the same: a post)\n",
                ms(longestLog));
    std::printf("  \"Стоп\" (the file brought up to date): today %.1f ms, new %.1f ms\n",
                ms(todayStop), ms(stop));
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}

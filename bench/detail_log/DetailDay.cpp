// A day of recording at one row a second, in accelerated time: what the detail log
// writes to disk and how long the GUI thread is held, beside what a rewrite of the whole
// file on the GUI thread for every row (read, insert, write back) would cost.
//
//   bench_detail_day [--dir FOLDER] [--hours H] [--tail-rows N]
//
// The first H hours are run for real, the writer storing every row before the next
// (as it does when rows come a second apart); the day's bytes follow from the row and
// header sizes. Then a file the size of a whole day gets N more rows both ways, which
// gives the longest hold of the GUI thread at the end of the day.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "detail_log/DetailLog.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"

using namespace zeadc;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kDayRows = 86400;

double ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

DateTime secondOfDay(int s) {
    DateTime t{2008, 3, 15, s / 3600, (s / 60) % 60, s % 60, 0, 7};
    return t;
}

struct Sizes {
    double header = 0;  // the six header lines and the separator, with their line ends
    double row = 0;     // one row with its line end
    // Bytes of the file after n rows.
    double file(double n) const { return header + n * row; }
    // Bytes written when the whole file is written after each of n rows.
    double rewrites(double n) const { return n * header + row * n * (n + 1) / 2; }
};

// The rewrite of the whole file for one row, on the calling thread, as a plain
// string list load and save would do it.
void rewriteForOneRow(const std::string& path, const std::string& row) {
    std::vector<std::string> lines = splitLines(readWholeFile(path));
    lines.insert(lines.begin() + 6, row);
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(out.data(), std::streamsize(out.size()));
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = std::filesystem::temp_directory_path() / "zeadc-detail-day";
    double hours = 0.25;
    int tailRows = 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--dir")) folder = argv[++i];
        if (!std::strcmp(argv[i], "--hours")) hours = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--tail-rows")) tailRows = std::atoi(argv[++i]);
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setDecimalSeparator(',');

    MeasurementState state;
    for (int k = 0; k < kChannels; ++k) state.ChannelEdit[k].setText("3,14159");
    FixedClock clock(secondOfDay(0));
    const int rows = static_cast<int>(hours * 3600);
    Sizes sizes;
    Steady::duration longestLog{};
    DetailWriter::Stats stats;
    {
        DetailLog log(state, clock, {[] { return true; }, [] { return true; }},
                      [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
        for (int s = 0; s < rows; ++s) {
            clock.set(secondOfDay(s));
            const auto start = Steady::now();
            log.Log();
            longestLog = std::max(longestLog, Steady::now() - start);
            // A second passes before the next row: the writer is done by then.
            log.writer().waitIdle();
        }
        stats = log.writer().stats();
        const auto bytes = readWholeFile(detailFileName(clock.now()));
        const auto lines = splitLines(bytes);
        sizes.row = static_cast<double>(lines[6].size() + 2);
        sizes.header = static_cast<double>(bytes.size()) - rows * sizes.row;
    }
    std::printf("first %.2f h at 1 row/s (%d rows), file %.0f bytes:\n", hours, rows,
                sizes.file(rows));
    std::printf("  writer: %llu writes, %.0f bytes written, longest write %.1f ms\n",
                static_cast<unsigned long long>(stats.writes),
                static_cast<double>(stats.bytesWritten), ms(stats.longestWrite));
    std::printf("  rewrite per row: %d writes, %.0f bytes written, %.0f bytes read\n", rows,
                sizes.rewrites(rows), sizes.rewrites(rows - 1));
    std::printf("  written, writer / rewrite per row: %.3f\n",
                static_cast<double>(stats.bytesWritten) / sizes.rewrites(rows));
    std::printf("whole day (%d rows), file %.1f MB:\n", kDayRows, sizes.file(kDayRows) / 1e6);
    std::printf(
        "  writer: %.1f GB written (one write a row: a reader sees each row within the "
        "second), 0 bytes read by the program\n",
        sizes.rewrites(kDayRows) / 1e9);
    std::printf("  rewrite per row: %.1f GB written, %.1f GB read\n",
                sizes.rewrites(kDayRows) / 1e9, sizes.rewrites(kDayRows - 1) / 1e9);

    // The end of the day: a file of a whole day's rows, and more rows both ways.
    const std::string path = detailFileName(clock.now());
    {
        std::string bytes = readWholeFile(path);
        const auto lines = splitLines(bytes);
        std::string out;
        for (int i = 0; i < 6; ++i) out += lines[i] + "\r\n";
        for (int s = kDayRows - 1 - tailRows; s >= 0; --s) out += lines[6] + "\r\n";
        out += separatorLine() + "\r\n";
        writeFileAtomic(path, out);
    }
    Steady::duration ourLongest{}, ourWrite{};
    {
        DetailLog log(state, clock, {[] { return true; }, [] { return true; }},
                      [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
        for (int s = kDayRows - tailRows; s < kDayRows; ++s) {
            clock.set(secondOfDay(s));
            const auto start = Steady::now();
            log.Log();
            ourLongest = std::max(ourLongest, Steady::now() - start);
            log.writer().waitIdle();
        }
        ourWrite = log.writer().stats().longestWrite;
    }
    Steady::duration rewriteLongest{};
    for (int s = 0; s < tailRows; ++s) {
        const auto start = Steady::now();
        rewriteForOneRow(path, std::string(122, '0'));
        rewriteLongest = std::max(rewriteLongest, Steady::now() - start);
    }
    std::printf("end of the day, file %.1f MB, %d rows each way:\n",
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, tailRows);
    std::printf(
        "  longest GUI stall, writer: %.3f ms over the day, %.3f ms at its end "
        "(its write off the GUI thread: %.1f ms)\n",
        ms(longestLog), ms(ourLongest), ms(ourWrite));
    std::printf("  longest GUI stall, rewrite per row: %.1f ms\n", ms(rewriteLongest));
    std::printf("  stall, rewrite per row / writer: %.0f\n",
                ms(rewriteLongest) / std::max(ms(ourLongest), 1e-6));
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}

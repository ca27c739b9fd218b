// Recording at "MAX" for an hour (or as many as asked) in accelerated time: the detail
// writer's own rules on virtual time, over a disk that keeps only the sizes of what it is
// given, so that an hour's rewrites of a file of hundreds of MB cost no real disk.
//
//   bench_detail_hour [--hours H] [--rows-per-second R] [--disk-mbps M]
//
// Rows come R a second, posted in batches every 20 ms as the writer gathers them. A
// rewrite runs beside the journal as on the writer's own thread and takes its file's size
// at M MB/s; the journal's syncs go on meanwhile. Printed by the minute of the run: the
// most written in any minute (day file and journal), the most the day file fell behind
// its newest row, and the most rows held in memory, with the first hour's figures beside
// the last's when the run is longer; and beside them today's way (the whole file written
// again once a second), from the same sizes.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DayRows.h"
#include "detail_log/DetailFile.h"
#include "detail_log/DetailStore.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Text.h"

using namespace zeadc;
using bench::rowAt;
using bench::secondOfDay;
using Time = DetailStore::Time;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kGather{20};

double seconds(Time t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Files that hold their head lines and their size, no more; every byte given to them is
// counted in the minutes of virtual time it is written in.
class SizedDisk final : public DetailDisk {
  public:
    struct File {
        std::vector<std::string> head;  // a day file's first lines, up to line 6
        std::uint64_t size = 0;
        std::uint64_t inode = 0;
        std::int64_t modified = 0;
    };

    explicit SizedDisk(const Time& now) : now_(now) {}

    std::map<std::string, File> files;
    std::vector<double> writtenByMinute;
    // When the rewrite under way began writing; told when it has written its file, before
    // the rename.
    Time writingSince{};
    std::function<void()> written;

    std::vector<std::string> folderNames() override {
        std::vector<std::string> out;
        for (const auto& [name, f] : files) out.push_back(name);
        return out;
    }
    std::string readAll(const std::string&) override { return {}; }
    bool inUse(const std::string&) override { return false; }
    void append(const std::string& path, std::string_view bytes, std::uint64_t end) override {
        File& f = files[path];
        if (f.inode == 0) f.inode = ++inodes_;
        f.size = end + bytes.size();
        f.modified = ++ticks_;
        count(bytes.size(), now_);
    }
    void sync(const std::string&) override {}
    void remove(const std::string& path) override { files.erase(path); }
    std::optional<FileIdentity> identity(const std::string& path) override {
        const auto f = files.find(path);
        if (f == files.end()) return std::nullopt;
        return identityOf(f->second);
    }
    void checkWritable(const std::string&) override {}
    DetailBase readBase(const std::string& path) override {
        DetailBase base;
        const auto f = files.find(path);
        if (f == files.end()) return base;
        base.head.exists = true;
        base.identity = identityOf(f->second);
        const auto& lines = f->second.head;
        for (std::size_t i = 0; i < lines.size() && i < kDetailHeaderLines; ++i) {
            base.head.head.push_back(lines[i]);
            base.bodyOffset += lines[i].size() + 2;
        }
        if (lines.size() > kDetailHeaderLines) base.head.line6 = lines[kDetailHeaderLines];
        return base;
    }
    FileIdentity replace(const std::string& path, const Replace& how) override {
        if (identity(path) != how.base->identity) throw DetailBaseChanged();
        File next;
        next.head = how.edit->head;
        for (const std::string& l : how.edit->head) next.size += l.size() + 2;
        for (const std::string& l : how.edit->top) next.size += l.size() + 2;
        if (!how.edit->top.empty()) next.head.push_back(how.edit->top.front());
        if (how.edit->keepBody) {
            const auto old = files.find(path);
            if (old != files.end()) {
                next.size += old->second.size - how.base->bodyOffset;
                if (how.edit->top.empty() && old->second.head.size() > kDetailHeaderLines)
                    next.head.push_back(old->second.head[kDetailHeaderLines]);
            }
        }
        next.inode = ++inodes_;
        next.modified = ++ticks_;
        count(next.size, writingSince);
        if (written) written();
        if (how.beforeRename) how.beforeRename(identityOf(next));
        files[path] = next;
        return identityOf(next);
    }

  private:
    // Spread evenly from since to now, as the disk writes them.
    void count(std::size_t bytes, Time since) {
        const double from = seconds(since), to = seconds(now_);
        const auto last = static_cast<std::size_t>(to / 60);
        if (writtenByMinute.size() <= last) writtenByMinute.resize(last + 1);
        if (to <= from) {
            writtenByMinute[last] += static_cast<double>(bytes);
            return;
        }
        for (auto m = static_cast<std::size_t>(from / 60); m <= last; ++m) {
            const double part = std::min(to, (m + 1) * 60.0) - std::max(from, m * 60.0);
            writtenByMinute[m] += static_cast<double>(bytes) * part / (to - from);
        }
    }
    static FileIdentity identityOf(const File& f) {
        FileIdentity id;
        id.device = 1;
        id.inode = f.inode;
        id.size = f.size;
        id.modifiedNs = f.modified;
        id.changedNs = f.modified;
        return id;
    }
    const Time& now_;
    std::uint64_t inodes_ = 0;
    std::int64_t ticks_ = 0;
};

// The writer's rewrite thread on virtual time: a rewrite is handed over at once and is
// done when the disk has had the time its size takes; the journal's work goes on meanwhile.
// The job itself runs at its end, on the clock of its start until its file is written,
// so that it sees the time it took and its rename lands when it would.
class TimedRewrites final : public DetailStore::Rewrites {
  public:
    TimedRewrites(SizedDisk& disk, Time& now, Time& jobClock, double bytesPerSecond)
        : disk_(disk), now_(now), jobClock_(jobClock), rate_(bytesPerSecond) {
        disk_.written = [this] { jobClock_ = endsAt_; };
    }

    void start(std::function<void()> job) override {
        job_ = std::move(job);
        startedAt_ = now_;
        // As long as the file it copies takes (one day file here; its new rows are few).
        std::uint64_t size = 0;
        for (const auto& [name, file] : disk_.files) size = std::max(size, file.size);
        endsAt_ = now_ + std::chrono::duration_cast<Time::duration>(
                             std::chrono::duration<double>(static_cast<double>(size) / rate_));
    }
    void wait() override {
        if (!job_) return;
        now_ = std::max(now_, endsAt_);
        runNow();
    }
    // Runs the job if its time has come.
    bool runIfDue() {
        if (!job_ || now_ < endsAt_) return false;
        runNow();
        return true;
    }

  private:
    void runNow() {
        jobClock_ = startedAt_;
        disk_.writingSince = startedAt_;
        auto job = std::exchange(job_, {});
        job();
        jobClock_ = Time::min();
    }
    SizedDisk& disk_;
    Time& now_;
    Time& jobClock_;
    double rate_;
    std::function<void()> job_;
    Time startedAt_{};
    Time endsAt_{};
};

struct Span {
    double mostWritten = 0;  // bytes in a minute
    double mostBehind = 0;   // seconds
    std::size_t mostHeld = 0;
};

}  // namespace

int main(int argc, char** argv) {
    double hours = 1;
    int rowsPerSecond = 1000;
    double diskMbps = 100;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--hours")) hours = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--rows-per-second")) rowsPerSecond = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--disk-mbps")) diskMbps = std::atof(argv[++i]);
    }
    setDecimalSeparator(',');
    Time now{};
    Time jobClock = Time::min();
    SizedDisk disk(now);
    TimedRewrites rewrites(disk, now, jobClock, diskMbps * 1e6);
    DetailStore store(
        disk, rewrites, [&] { return jobClock != Time::min() ? jobClock : now; },
        DetailStore::Options{});
    store.recover();

    const std::string path = detailFileName(secondOfDay(0));
    const auto header =
        std::make_shared<const DetailHeaderLines>(detailHeaderOnDisk(secondOfDay(0)));
    const auto total = static_cast<long>(hours * 3600 * 1000 / kGather.count());
    const int perBatch = rowsPerSecond * static_cast<int>(kGather.count()) / 1000;
    std::vector<Span> hoursSeen(static_cast<std::size_t>(std::ceil(hours)));
    std::string row;
    int rowSecond = -1;
    double todayBytes = 0;  // the whole file again once a second, as before
    double headerBytes = 0;
    for (const auto& l : *header) headerBytes += static_cast<double>(l.size() + 2);
    double fileBytes = headerBytes + 124;
    int lastSecond = -1;
    for (long step = 0; step < total; ++step) {
        const int second = static_cast<int>(seconds(now));
        if (second != rowSecond) {
            row = rowAt(second % 86400);
            rowSecond = second;
        }
        std::vector<DetailChange> batch(static_cast<std::size_t>(perBatch));
        for (DetailChange& c : batch) {
            c.kind = DetailChange::Kind::Row;
            c.path = path;
            c.header = header;
            c.line = row;
        }
        fileBytes += static_cast<double>(perBatch) * static_cast<double>(row.size() + 2);
        if (second != lastSecond) todayBytes += fileBytes;
        lastSecond = second;
        store.take(std::move(batch));
        store.work(false);
        const Time until = now + kGather;
        for (;;) {
            if (rewrites.runIfDue()) store.work(false);
            const Time due = store.nextDue();
            if (due > until) break;
            now = std::max(now, due);
            store.work(false);
        }
        now = until;
        if (rewrites.runIfDue()) store.work(false);

        Span& h = hoursSeen[static_cast<std::size_t>(second / 3600)];
        // Rows come evenly: the oldest not in the day file came this long ago.
        const std::size_t held = store.unmerged();
        h.mostBehind =
            std::max(h.mostBehind, static_cast<double>(held) / static_cast<double>(rowsPerSecond));
        h.mostHeld = std::max(h.mostHeld, held);
    }
    for (std::size_t m = 0; m < disk.writtenByMinute.size(); ++m) {
        Span& h = hoursSeen[std::min(m / 60, hoursSeen.size() - 1)];
        h.mostWritten = std::max(h.mostWritten, disk.writtenByMinute[m]);
    }
    store.work(true);
    const auto& stats = store.stats();
    const double file = static_cast<double>(disk.files.at(path).size);
    std::printf("MAX in accelerated time: %.1f h at %d rows/s, rewrites at %.0f MB/s\n", hours,
                rowsPerSecond, diskMbps);
    std::printf(
        "  file at the end: %.1f MB; written: today (whole file each second) %.1f GB, "
        "new %.1f GB (day file %.1f GB in %llu rewrites, journal %.2f GB)\n",
        file / 1e6, todayBytes / 1e9,
        static_cast<double>(stats.bytesWritten + stats.journalBytes) / 1e9,
        static_cast<double>(stats.bytesWritten) / 1e9,
        static_cast<unsigned long long>(stats.writes),
        static_cast<double>(stats.journalBytes) / 1e9);
    std::printf("  a row on disk (journal synced or file in place) at most %.2f s after it came\n",
                static_cast<double>(stats.longestToDisk.count()) / 1e9);
    for (std::size_t i = 0; i < hoursSeen.size(); ++i) {
        const Span& h = hoursSeen[i];
        const double todayMost = headerBytes + 124 +
                                 static_cast<double>(rowsPerSecond) * 3600.0 *
                                     std::min(hours, static_cast<double>(i + 1)) *
                                     static_cast<double>(row.size() + 2);
        std::printf(
            "  hour %zu: most written in a minute: today %.1f MB/s by its end, new %.1f MB/s; "
            "day file behind at most %.2f s; rows held in memory at most %zu\n",
            i + 1, todayMost / 1e6, h.mostWritten / 60 / 1e6, h.mostBehind, h.mostHeld);
    }
    return 0;
}

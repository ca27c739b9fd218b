#include "detail_log/DetailWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

#include "platform/Errors.h"

namespace zeadc {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunk = 1 << 16;

[[noreturn]] void failRead(const std::string& path, int error) {
    throw FileError("Ошибка чтения файла \"" + absolutePath(path) + "\". " + systemReason(error));
}

// Appends up to one chunk read at offset; false at the end of the file.
bool readMore(int fd, const std::string& path, std::string& buffer) {
    char block[kChunk];
    for (;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, static_cast<off_t>(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failRead(path, errno);
        buffer.append(block, static_cast<std::size_t>(n));
        return n > 0;
    }
}

// The file as it stands before this write.
struct Base {
    bool exists = false;
    std::uint64_t size = 0;
    std::vector<std::string> head;
    std::optional<std::string> line6;
    std::uint64_t bodyOffset = 0;
    // Read by someone else's rules: its line ends are made CR LF on the way.
    bool foreign = false;
};

// Reads the first seven lines of a file and where the seventh starts.
void scanHead(int fd, const std::string& path, Base& base) {
    std::string buffer;
    bool more = true;
    std::size_t pos = 0;
    std::vector<std::string> lines;
    while (lines.size() <= kDetailHeaderLines) {
        std::size_t end = buffer.find_first_of("\r\n", pos);
        while (end == std::string::npos && more) {
            more = readMore(fd, path, buffer);
            end = buffer.find_first_of("\r\n", pos);
        }
        if (end == std::string::npos) {
            if (pos < buffer.size()) {
                if (lines.size() == kDetailHeaderLines) base.bodyOffset = pos;
                lines.push_back(buffer.substr(pos));
            }
            break;
        }
        // A CR at the end of what was read may be the first half of CR LF.
        if (buffer[end] == '\r' && end + 1 == buffer.size() && more)
            more = readMore(fd, path, buffer);
        if (lines.size() == kDetailHeaderLines) base.bodyOffset = pos;
        lines.push_back(buffer.substr(pos, end - pos));
        const bool crlf = buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n';
        pos = end + (crlf ? 2 : 1);
    }
    if (lines.size() > kDetailHeaderLines) base.line6 = lines[kDetailHeaderLines];
    lines.resize(std::min(lines.size(), kDetailHeaderLines));
    base.head = std::move(lines);
}

// Copies the rest of a file from offset on with every line ending in CR LF.
void copyWithCrLf(int fd, const std::string& path, std::uint64_t offset, std::uint64_t size,
                  AtomicFileSink& sink) {
    char block[kChunk];
    std::string out;
    bool afterCr = false;
    char last = '\n';
    while (offset < size) {
        const ssize_t n = ::pread(fd, block, std::min<std::uint64_t>(sizeof block, size - offset),
                                  static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failRead(path, errno);
        if (n == 0) break;
        out.clear();
        for (ssize_t i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n')
                out += kLineEnd;
            else
                out += c;
        }
        last = block[n - 1];
        sink.write(out);
        offset += static_cast<std::uint64_t>(n);
    }
    if (last != '\r' && last != '\n') sink.write(kLineEnd);
}

}  // namespace

DetailWriter::DetailWriter() : DetailWriter(Options{}) {}

DetailWriter::DetailWriter(Options options)
    : options_(options), thread_([this](std::stop_token stop) { run(stop); }) {}

DetailWriter::~DetailWriter() {
    thread_.request_stop();
    thread_.join();
}

void DetailWriter::post(DetailChange change) {
    // Only a change into an empty queue can find the writer waiting for one; while it rests
    // or writes, a wake would only cost it a turn.
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = queue_.empty();
        // A closed block closed again, or a made file made again, changes nothing more:
        // a detail tick while recording is off posts one every tick.
        const bool repeat = !queue_.empty() && queue_.back().path == change.path &&
                            queue_.back().kind == change.kind &&
                            (change.kind == DetailChange::Kind::CloseBlock ||
                             change.kind == DetailChange::Kind::Create);
        if (!repeat) queue_.push_back(std::move(change));
        ++posted_;
        ++stats_.changesPosted;
    }
    if (wasEmpty) wake_.notify_one();
}

bool DetailWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = posted_;
    if (stored_ >= target) return true;
    // The next try to start takes everything posted before this call.
    const std::uint64_t wanted = triesStarted_ + 1;
    flushTry_ = std::max(flushTry_, wanted);
    wake_.notify_one();
    // A try under way may store them already; one that fails is followed by the wanted one.
    idle_.wait(lock, [&] { return stored_ >= target || triesFinished_ >= wanted; });
    return stored_ >= target;
}

void DetailWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = posted_;
    idle_.wait(lock, [&] { return tried_ >= target; });
}

std::vector<std::string> DetailWriter::takeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

DetailWriter::Stats DetailWriter::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::size_t DetailWriter::pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(posted_ - stored_);
}

void DetailWriter::run(std::stop_token stop) {
    SteadyClock::time_point nextTry = SteadyClock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, stop, [&] {
            return !queue_.empty() || !unwritten_.empty() || flushTry_ > triesStarted_;
        });
        if (stop.stop_requested()) break;
        wake_.wait_until(lock, stop, nextTry, [&] { return flushTry_ > triesStarted_; });
        if (stop.stop_requested()) break;

        ++triesStarted_;
        const std::uint64_t upTo = posted_;
        for (DetailChange& c : queue_) unwritten_.push_back(std::move(c));
        queue_.clear();
        lock.unlock();
        const auto start = SteadyClock::now();
        const bool ok = storeUnwritten();
        const auto took = SteadyClock::now() - start;
        lock.lock();

        ++triesFinished_;
        tried_ = upTo;
        if (ok) stored_ = upTo;
        stats_.longestWrite = std::max(stats_.longestWrite,
                                       std::chrono::duration_cast<std::chrono::nanoseconds>(took));
        const auto rest =
            std::chrono::duration_cast<SteadyClock::duration>(took * options_.restFactor);
        nextTry = SteadyClock::now() +
                  (ok ? rest : std::max<SteadyClock::duration>(rest, options_.retryRest));
        idle_.notify_all();
    }
    // Leaving: one more try with everything posted, without the rest.
    const std::uint64_t upTo = posted_;
    for (DetailChange& c : queue_) unwritten_.push_back(std::move(c));
    queue_.clear();
    lock.unlock();
    const bool ok = unwritten_.empty() || storeUnwritten();
    lock.lock();
    ++triesStarted_;
    ++triesFinished_;
    tried_ = upTo;
    if (ok) stored_ = upTo;
    idle_.notify_all();
}

bool DetailWriter::storeUnwritten() {
    // Each file on its own: a file that cannot be written does not hold up the others.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const DetailChange*>> byFile;
    for (const DetailChange& c : unwritten_) {
        auto& changes = byFile[c.path];
        if (changes.empty()) order.push_back(c.path);
        changes.push_back(&c);
    }
    std::set<std::string> failed;
    std::vector<std::string> messages;
    for (const std::string& path : order) {
        try {
            store(path, byFile[path]);
        } catch (const std::exception& e) {
            failed.insert(path);
            messages.emplace_back(e.what());
        }
    }
    std::erase_if(unwritten_, [&](const DetailChange& c) { return !failed.contains(c.path); });
    // Only the file written last is kept in mind: the days before are not written again.
    if (!order.empty() && failed.empty())
        std::erase_if(known_, [&](const auto& entry) { return entry.first != order.back(); });
    std::lock_guard lock(mutex_);
    stats_.failures += messages.size();
    for (std::string& m : messages) errors_.push_back(std::move(m));
    return failed.empty();
}

void DetailWriter::store(const std::string& path, const std::vector<const DetailChange*>& changes) {
    Base base;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 && errno != ENOENT) failRead(path, errno);
    if (fd.get() >= 0) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) failRead(path, errno);
        if (!S_ISREG(st.st_mode)) failRead(path, EISDIR);
        base.exists = true;
        base.size = static_cast<std::uint64_t>(st.st_size);
        const auto known = known_.find(path);
        if (known != known_.end() && identityOf(st) == known->second.identity) {
            base.head = known->second.head;
            base.line6 = known->second.line6;
            base.bodyOffset = known->second.bodyOffset;
        } else {
            scanHead(fd.get(), path, base);
            base.foreign = true;
            std::lock_guard lock(mutex_);
            ++stats_.filesRead;
        }
    }

    // The file's lines: head (0..5), then top (inserted at 6, newest first), then the
    // body that was there (from base.line6 on).
    bool exists = base.exists;
    std::vector<std::string> head = base.head;
    std::deque<std::string> top;
    bool keepBody = base.line6.has_value();
    bool changed = false;
    auto line6 = [&]() -> const std::string* {
        if (!top.empty()) return &top.front();
        return keepBody ? &*base.line6 : nullptr;
    };
    for (const DetailChange* c : changes) {
        switch (c->kind) {
            case DetailChange::Kind::Create:
                if (!exists) exists = changed = true, head.clear(), keepBody = false;
                break;
            case DetailChange::Kind::Row:
                if (!exists) exists = changed = true, head.clear(), keepBody = false;
                if (head.size() < kDetailHeaderLines) {
                    head.assign(c->header->begin(), c->header->end());
                    top = {separatorLine()};
                    keepBody = false;
                    changed = true;
                }
                for (std::size_t i = 0; i < kDetailHeaderLines; ++i)
                    if (head[i] != (*c->header)[i]) head[i] = (*c->header)[i], changed = true;
                top.push_front(c->line);
                changed = true;
                break;
            case DetailChange::Kind::CloseBlock:
            case DetailChange::Kind::CloseBlockUnchecked: {
                const std::string* sixth =
                    exists && head.size() == kDetailHeaderLines ? line6() : nullptr;
                if (!sixth) break;
                if (c->kind == DetailChange::Kind::CloseBlock && *sixth == separatorLine()) break;
                top.push_front(separatorLine());
                changed = true;
                break;
            }
        }
    }
    // A change that leaves the lines as they were is not written again.
    if (!changed) return;

    const FileIdentity written = writeFileAtomic(path, [&](AtomicFileSink& sink) {
        for (const std::string& l : head) sink.write(l), sink.write(kLineEnd);
        for (const std::string& l : top) sink.write(l), sink.write(kLineEnd);
        if (!keepBody) return;
        if (base.foreign)
            copyWithCrLf(fd.get(), path, base.bodyOffset, base.size, sink);
        else
            sink.copyFrom(fd.get(), base.bodyOffset, base.size - base.bodyOffset);
    });

    KnownFile known;
    known.identity = written;
    for (const std::string& l : head) known.bodyOffset += l.size() + kLineEnd.size();
    if (const std::string* sixth = line6()) known.line6 = *sixth;
    known.head = std::move(head);
    known_[path] = std::move(known);

    std::lock_guard lock(mutex_);
    ++stats_.writes;
    stats_.bytesWritten += written.size;
}

}  // namespace zeadc

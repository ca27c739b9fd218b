/*
 * Appends journal lines to their files on a thread of its own, so that a slow or failing disk does
 * not hold up the code that posts them. post queues a line under the mutex; run wakes, writes the
 * queue through writeHeld and syncs the files through syncDirty, both of which release the mutex
 * during disk work. Progress is kept as line numbers: posted_ for lines accepted, written_ for
 * lines appended, synced_ for lines covered by a sync. Lines that fail to write return to the
 * queue in their old order and are tried again.
 */
#include "journal/JournalWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

using Steady = std::chrono::steady_clock;

std::string failureMessage(const std::string& path, int error) {
    return "Журнал событий «" + absolutePath(path) +
           "» не удаётся дописать: " + systemReason(error) +
           ". События хранятся в памяти программы и будут дописаны, как только запись снова "
           "станет возможной.";
}

std::string droppedMessage(const std::string& path) {
    return "Журнал событий «" + absolutePath(path) +
           "»: события, ждущие записи, заняли всю отведённую им память. Следующие события "
           "в файл не попадут, пока запись снова не станет возможной; окно журнала "
           "показывает их.";
}

// The whole of bytes at the file's end, or the file as it was and the error.
int appendWhole(int fd, const std::string& bytes) {
    struct stat st {};
    // The size before the write is what a failed append is cut back to.
    if (::fstat(fd, &st) != 0) return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // Saved before ftruncate, which may change errno. A write of 0 bytes sets no errno and is
        // reported as a full disk.
        const int error = n < 0 ? errno : ENOSPC;
        // A part of a line would be a torn line: the file ends where it ended.
        if (::ftruncate(fd, st.st_size) != 0) {
        }
        return error;
    }
    return 0;
}

}  // namespace

// An open file, or a failed attempt with its errno, kept here because later calls may overwrite
// errno.
struct JournalWriter::Open {
    explicit Open(int descriptor) : fd(descriptor), openError(descriptor < 0 ? errno : 0) {}
    Fd fd;
    int openError;
    bool dirty = false;
    bool folderUnsynced = false;  // the file is new: its name is not on the disk yet
};

// The thread starts during construction. Members are initialised in the order of their
// declaration, not of this list, so thread_ must be declared after everything run uses.
JournalWriter::JournalWriter(Options options)
    : options_(options), thread_([this](std::stop_token stop) { run(stop); }) {}

// The stop request ends the wait in run, which makes a last attempt to write and sync. join then
// waits for it, so destruction can take as long as the disk does. Lines that still fail are lost.
JournalWriter::~JournalWriter() {
    thread_.request_stop();
    thread_.join();
}

void JournalWriter::post(const std::string& path, std::string line) {
    {
        // With nothing held, a line is accepted even if it alone exceeds the limit; otherwise it
        // could never be written. With a limit of 100 and 90 bytes held, a line of 20 is dropped.
        std::lock_guard lock(mutex_);
        // The held bytes count those the thread is writing now, out of the list meanwhile.
        if (heldBytes_ > 0 && heldBytes_ + line.size() > options_.heldLimitBytes) {
            ++stats_.dropped;
            // One message covers a whole run of drops; a successful write resets the flag.
            if (!std::exchange(dropping_, true)) errors_.push_back(droppedMessage(path));
            return;
        }
        heldBytes_ += line.size();
        held_.push_back(Line{path, std::move(line), false, ++posted_});
    }
    wake_.notify_all();
}

// Blocks until the lines posted so far are synced, or until a turn of the thread fails, which
// returns false instead of waiting for the disk to recover. Lines posted during the wait are not
// waited for.
bool JournalWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = posted_;
    const std::uint64_t failures = failedTurns_;
    flushWanted_ = std::max(flushWanted_, target);
    // Wakes run even when no line is new, since its wait looks at this counter and not at
    // flushWanted_.
    ++flushes_;
    wake_.notify_all();
    done_.wait(lock, [&] { return synced_ >= target || failedTurns_ != failures; });
    return synced_ >= target;
}

std::vector<std::string> JournalWriter::takeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

std::size_t JournalWriter::held() const {
    std::lock_guard lock(mutex_);
    // Lines are written in the order posted, including those the thread is writing now.
    return static_cast<std::size_t>(posted_ - written_);
}

JournalWriter::Stats JournalWriter::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

JournalWriter::Open& JournalWriter::fileFor(const std::string& path) {
    auto& slot = open_[path];
    if (slot && slot->fd.get() >= 0) return *slot;
    // Asked before open, because O_CREAT would make the file exist in any case.
    const bool existed = fileExists(path);
    slot = std::make_unique<Open>(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    slot->folderUnsynced = !existed;
    return *slot;
}

// Takes the lock held and returns with it held, but releases it around each write, so post can add
// lines meanwhile. Returns false at the first failure, leaving the later lines queued.
bool JournalWriter::writeHeld(std::unique_lock<std::mutex>& lock) {
    bool newFailure = false;
    while (!held_.empty()) {
        // The lines of one file in a row go in one write.
        std::vector<Line> batch;
        std::string bytes;
        // A copy, because the line it comes from is popped in the loop below.
        const std::string path = held_.front().path;
        while (!held_.empty() && held_.front().path == path) {
            bytes += held_.front().bytes;
            batch.push_back(std::move(held_.front()));
            held_.pop_front();
        }
        lock.unlock();
        Open& file = fileFor(path);
        const int error = file.fd.get() < 0 ? file.openError : appendWhole(file.fd.get(), bytes);
        if (error == 0) file.dirty = true;
        lock.lock();
        if (error == 0) {
            stats_.linesWritten += batch.size();
            stats_.bytesWritten += bytes.size();
            ++stats_.writes;
            written_ = batch.back().sequence;
            // Subtracted only now, so that post counted these bytes against the limit during the
            // write.
            heldBytes_ -= bytes.size();
            dropping_ = false;
            continue;
        }
        // Dropping the failed entry makes the next attempt open the file again. It also destroys
        // what file refers to, so file must not be used after this.
        if (file.fd.get() < 0) open_.erase(path);
        // A batch is reported only if it has a line that has not failed before, so plain retries
        // add no messages.
        for (const Line& l : batch) newFailure = newFailure || !l.failedBefore;
        // Going backwards while pushing to the front restores the order and keeps these lines
        // ahead of those posted meanwhile. held and flush rely on that order.
        for (auto l = batch.rbegin(); l != batch.rend(); ++l) {
            l->failedBefore = true;
            held_.push_front(std::move(*l));
        }
        ++stats_.failures;
        if (newFailure) errors_.push_back(failureMessage(path, error));
        return false;
    }
    return true;
}

void JournalWriter::syncDirty(std::unique_lock<std::mutex>& lock) {
    // Taken under the lock before syncing: the sync below covers lines up to this number.
    const std::uint64_t through = written_;
    lock.unlock();
    std::uint64_t syncs = 0;
    for (auto& [path, file] : open_) {
        if (!file->dirty) continue;
        ::fdatasync(file->fd.get());
        // Syncing a new file's data does not put its directory entry on the disk, so the folder is
        // synced once as well.
        if (file->folderUnsynced) syncFolderOf(path);
        file->dirty = false;
        file->folderUnsynced = false;
        ++syncs;
    }
    // Only the newest day's file stays open.
    std::erase_if(open_, [&](const auto& entry) { return entry.first != lastPath_; });
    lock.lock();
    stats_.syncs += syncs;
    synced_ = std::max(synced_, through);
    lastSync_ = Steady::now();
}

void JournalWriter::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    bool failing = false;
    for (;;) {
        // What this turn takes in: a line or a flush that comes while it runs wakes the next.
        const std::uint64_t seen = posted_;
        const std::uint64_t flushSeen = flushes_;
        const bool stopping = stop.stop_requested();
        const auto now = Steady::now();
        // New lines join at the back, so the last one tells whether something arrived since the
        // failure. If so, the write is tried at once instead of waiting for nextRetry_.
        const bool fresh = !held_.empty() && !held_.back().failedBefore;
        if (!held_.empty() &&
            (!failing || fresh || now >= nextRetry_ || stopping || flushWanted_ > synced_)) {
            lastPath_ = held_.back().path;
            failing = !writeHeld(lock);
            if (failing) {
                nextRetry_ = Steady::now() + options_.retryEvery;
                ++failedTurns_;
            }
        }
        // Checked after a failed turn too, since lines for an earlier file may have been written
        // before the failure.
        const bool dirty = written_ > synced_;
        const bool flushing = flushWanted_ > synced_ || stopping;
        if (dirty && (flushing || Steady::now() - lastSync_ >= options_.syncEvery)) syncDirty(lock);
        // Sent every turn, after both failures and syncs; each waiting flush checks its own
        // condition.
        done_.notify_all();
        // When stopping, leave once the queue is empty or the last attempt has failed. Lines that
        // came in during the sync get another turn.
        if (stopping && (held_.empty() || failing)) return;

        // Sleep until there is something to do: a new line, a flush, the next sync or retry.
        auto until = Steady::now() + std::chrono::hours(1);
        if (written_ > synced_) until = lastSync_ + options_.syncEvery;
        if (failing && !held_.empty()) until = std::min(until, nextRetry_);
        // Comparing with the counters read at the start of the turn catches a post or flush made
        // while the lock was released, whose notification nobody was waiting for.
        wake_.wait_until(lock, stop, until,
                         [&] { return posted_ != seen || flushes_ != flushSeen; });
    }
}

// Cuts a torn last line off, so that the next append does not continue it and merge two events. It
// therefore has to run before lines are appended to that file. A missing file is not created, as
// O_CREAT is absent.
void repairJournalEnd(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) return;
    const std::string bytes = readWholeFile(path);
    if (bytes.empty() || bytes.ends_with("\r\n")) return;
    const std::size_t end = bytes.rfind("\r\n");
    // Keeps everything through the last CR LF: "ab\r\ncd" has it at 2, so 4 bytes stay. Without
    // one the whole content is a torn line and the file becomes empty.
    const off_t keep = end == std::string::npos ? 0 : static_cast<off_t>(end + 2);
    if (::ftruncate(fd.get(), keep) != 0)
        throw FileError("Журнал событий «" + absolutePath(path) +
                        "»: оборванную последнюю строку не удалось убрать: " + systemReason(errno));
    ::fdatasync(fd.get());
}

}  // namespace zeadc

#include "detail_log/DetailStore.h"

#include <algorithm>
#include <utility>

#include "detail_log/DetailJournal.h"
#include "platform/Errors.h"

namespace zeadc {

namespace {

// Someone saving the file again and again while it is rewritten: the try ends there.
constexpr int kBaseRetries = 3;

// A row counts with its two line-end bytes and any other change counts as zero. Day::rowBytes is
// unsigned and is raised and lowered through this function alone, so both sides must get the same
// answer for a change.
std::uint64_t bytesOf(const DetailChange& c) {
    return c.kind == DetailChange::Kind::Row ? c.line.size() + 2 : 0;
}

template <typename Rep, typename Period>
DetailStore::Time::duration toTime(std::chrono::duration<Rep, Period> d) {
    return std::chrono::duration_cast<DetailStore::Time::duration>(d);
}

DetailStore::Time::duration seconds(double s) {
    return toTime(std::chrono::duration<double>(s));
}

std::chrono::nanoseconds toNs(DetailStore::Time::duration d) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d);
}

}  // namespace

// At the default rate of 128 KiB a second a 1 MiB file may lag 8 s. A 64 KiB file comes to 0.5 s
// and is raised to the 1 s minimum; from 7.5 MiB up the 60 s maximum holds.
DetailStore::Ms DetailStore::Options::lagFor(std::uint64_t fileSize) const {
    const auto grown = std::chrono::duration_cast<Ms>(
        std::chrono::duration<double>(static_cast<double>(fileSize) / lagBytesPerSecond));
    return std::clamp(grown, minLag, maxLag);
}

DetailStore::DetailStore(DetailDisk& disk, Rewrites& rewrites, std::function<Time()> clock,
                         Options options)
    : disk_(disk), rewrites_(rewrites), clock_(std::move(clock)), options_(options) {}

// The running job holds pointers into rewrite_ and into the pending lists, so neither may be
// destroyed before it ends. Its result is not taken in here.
DetailStore::~DetailStore() {
    if (rewrite_) rewrites_.wait();
}

void DetailStore::recover() {
    std::map<std::string, std::vector<std::uint64_t>> found;
    for (const std::string& name : disk_.folderNames())
        if (const auto j = parseJournalName(name)) found[j->dayPath].push_back(j->gen);
    const Time now = clock_();
    for (auto& [path, gens] : found) {
        std::sort(gens.begin(), gens.end());
        Day& d = days_[path];
        const auto header = std::make_shared<const DetailHeaderLines>(*headerOfDetailFile(path));
        const std::optional<FileIdentity> onDisk = disk_.identity(path);
        std::vector<DetailChange> changes;
        std::size_t merged = 0;  // the changes before the last rewrite that put onDisk in place
        std::vector<std::size_t> starts;  // where each journal's changes begin in changes
        for (const std::uint64_t gen : gens) {
            d.nextGen = std::max(d.nextGen, gen + 1);
            // Another copy of the program at work in this folder: its rows are its own.
            if (disk_.inUse(journalName(path, gen))) continue;
            ParsedJournal journal;
            try {
                journal = parseJournal(disk_.readAll(journalName(path, gen)));
            } catch (const FileError& e) {
                fail(e.what());  // left where it is, for the operator
                continue;
            }
            const std::size_t start = changes.size();
            for (JournalRecord& r : journal.records) {
                if (r.kind == JournalRecord::Kind::Merged) {
                    if (onDisk && sameVersion(r.merged, *onDisk)) merged = changes.size();
                    continue;
                }
                r.change.path = path;
                r.change.header = header;
                changes.push_back(std::move(r.change));
            }
            starts.push_back(start);
            d.gens.push_back({gen, 0, journal.validEnd, journal.validEnd, now});
        }
        for (std::size_t i = 0; i < d.gens.size(); ++i)
            d.gens[i].from = std::max(starts[i], merged) - merged;
        for (std::size_t i = merged; i < changes.size(); ++i) {
            d.rowBytes += bytesOf(changes[i]);
            d.pending.push_back({std::move(changes[i]), now});
        }
        stats_.changesRecovered += d.pending.size();
        d.journaled = d.pending.size();
        d.mergeAtOnce = true;
        if (d.pending.empty()) {
            removeJournals(path, d.gens);
            d.gens.clear();
        }
    }
}

// Rows are always kept, and so is any change that follows pending ones, since those may alter what
// it would do. With no file on disk only a Create has an effect; with a file present a Create has
// none. Any other kind is tried on the remembered head, which counts only while the file's
// identity still matches.
bool DetailStore::changesNothing(const std::string& path, const Day& d, const DetailChange& c) {
    if (!d.pending.empty() || c.kind == DetailChange::Kind::Row) return false;
    const std::optional<FileIdentity> id = disk_.identity(path);
    if (!id) return c.kind != DetailChange::Kind::Create;
    if (c.kind == DetailChange::Kind::Create) return true;
    if (!d.known || *id != d.known->identity) return false;
    const DetailChange* one[] = {&c};
    return !applyDetailChanges(d.known->head, one).changed;
}

void DetailStore::take(std::vector<DetailChange> changes) {
    const Time now = clock_();
    for (DetailChange& c : changes) {
        Day& d = days_[c.path];
        if (changesNothing(c.path, d, c)) continue;
        if (c.kind == DetailChange::Kind::Row && heldInMemory(d) >= options_.memoryRows) {
            if (!std::exchange(d.memoryFull, true))
                fail("Строк детализации в памяти уже " + std::to_string(options_.memoryRows) +
                     ": следующие строки не сохраняются, пока файл \"" + absolutePath(c.path) +
                     "\" и журнал рядом с ним нельзя записать.");
            continue;
        }
        d.rowBytes += bytesOf(c);
        d.pending.push_back({std::move(c), now});
    }
}

void DetailStore::journal(const std::string& path, Day& d, Time now, bool everything) {
    if (d.journaled == d.pending.size() || now < (everything ? d.journalRetry : journalDue(d)))
        return;
    if (!d.appending) {
        d.gens.push_back({d.nextGen++, d.merged + d.journaled, 0, 0, {}});
        d.appending = true;
    }
    std::string bytes;
    for (std::size_t i = d.journaled; i < d.pending.size(); ++i)
        bytes += journalRecord(d.pending[i].change);
    Generation& g = d.gens.back();
    try {
        disk_.append(journalName(path, g.number), bytes, g.end);
    } catch (const FileError&) {
        // Then only the day file keeps them: it is rewritten as soon as it may be.
        d.journalRetry = now + options_.retryRest;
        d.mergeAtOnce = true;
        return;
    }
    if (g.synced == g.end) g.since = d.pending[d.journaled].taken;
    g.end += bytes.size();
    stats_.journalBytes += bytes.size();
    d.journaled = d.pending.size();
}

void DetailStore::syncJournal(const std::string& path, Day& d, Time now) {
    // Set before trying, so a failed sync also waits a full syncEvery before the next turn tries
    // it again.
    d.lastSync = now;
    for (Generation& g : d.gens) {
        if (g.synced == g.end) continue;
        try {
            disk_.sync(journalName(path, g.number));
        } catch (const FileError&) {
            d.mergeAtOnce = true;
            return;
        }
        ++stats_.syncs;
        g.synced = g.end;
        stats_.longestToDisk = std::max(stats_.longestToDisk, toNs(clock_() - g.since));
    }
}

bool DetailStore::work(bool everything) {
    const Time now = clock_();
    // Taken in first, so that the changes since go on into the journal a failed one left.
    if (rewriteDone()) finishRewrite();
    for (auto& [path, d] : days_) {
        journal(path, d, now, everything);
        if (everything || now >= d.lastSync + options_.syncEvery) syncJournal(path, d, now);
    }
    if (everything && rewrite_) {
        rewrites_.wait();
        finishRewrite();
    }
    // Each day at most once a turn: a failed rewrite rests before the next try.
    for (auto& [path, d] : days_) {
        if (rewrite_) break;
        if (d.pending.empty() || (!everything && clock_() < mergeDue(d))) continue;
        startRewrite(path, d);
        if (everything) rewrites_.wait();
        if (rewriteDone()) finishRewrite();
        // One that took only the changes before the newest journal: the rest go in after.
        if (everything && !rewrite_ && !d.pending.empty() && d.failedTries == 0) {
            startRewrite(path, d);
            rewrites_.wait();
            finishRewrite();
        }
    }
    bool all = !rewrite_;
    for (const auto& [path, d] : days_) all = all && d.pending.empty();
    return all;
}

DetailStore::Time DetailStore::mergeDue(const Day& d) const {
    if (d.pending.empty() || d.rewriting) return Time::max();
    const Time oldest = d.pending.front().taken;
    if (d.mergeAtOnce) return std::max(oldest, d.notBefore);
    // A file of size zero always counts as large, so a new day file waits no longer than minLag.
    const bool large =
        static_cast<double>(d.rowBytes) >= options_.shareOfFile * static_cast<double>(d.fileSize);
    // Started as much before the limit as the last rewrite took, scaled to the file it
    // will write, so that the file is in place by then.
    const auto lag = toTime(large ? options_.minLag : options_.lagFor(d.fileSize));
    const double grown = d.fileSize == 0 ? 1.0
                                         : static_cast<double>(d.fileSize + d.rowBytes) /
                                               static_cast<double>(d.fileSize);
    // Take a 1 MiB file with 128 KiB of pending rows whose last rewrite took 400 ms. The lag is 8
    // s and grown is 1.125, so lead is 450 ms and the rewrite is due 7.55 s after the oldest
    // change. Capping lead at lag keeps the due time from falling before that change.
    const auto lead = std::min(lag, toTime(d.lastTook * grown));
    return std::max(oldest + (lag - lead), d.notBefore);
}

DetailStore::Time DetailStore::nextDue() const {
    Time due = Time::max();
    for (const auto& [path, d] : days_) {
        due = std::min(due, journalDue(d));
        for (const Generation& g : d.gens)
            if (g.synced < g.end) due = std::min(due, d.lastSync + toTime(options_.syncEvery));
        if (!rewrite_) due = std::min(due, mergeDue(d));
    }
    return due;
}

DetailStore::Time DetailStore::journalDue(const Day& d) const {
    if (d.journaled == d.pending.size()) return Time::max();
    // A rewrite that fails leaves its journal to go on with: a new one is begun beside it
    // only when the rewrite takes longer than the sync may wait.
    if (d.rewriting && !d.appending)
        return std::max(d.journalRetry, d.lastSync + toTime(options_.syncEvery));
    return d.journalRetry;
}

std::size_t DetailStore::heldInMemory(const Day& d) const {
    return d.memoryOnly + (d.pending.size() - d.journaled);
}

void DetailStore::markMemoryOnly(Day& d, Entry& e) {
    if (!std::exchange(e.memoryOnly, true)) ++d.memoryOnly;
}

std::size_t DetailStore::unmerged() const {
    std::size_t n = 0;
    for (const auto& [path, d] : days_) n += d.pending.size();
    return n;
}

void DetailStore::startRewrite(const std::string& path, Day& d) {
    auto r = std::make_unique<Rewrite>();
    r->path = path;
    // After a rewrite that failed, the newest journal takes the changes that came during it:
    // this one takes only those before, and the journal goes on.
    const bool keepAppending = d.appending && d.gens.size() >= 2;
    const std::size_t count =
        keepAppending ? static_cast<std::size_t>(d.gens.back().from - d.merged) : d.pending.size();
    // A try after a failed one goes on from the list that one made: it is as long as the rows
    // held, and none of them has moved.
    r->changes = std::exchange(d.triedChanges, {});
    r->changes.resize(std::min(r->changes.size(), count));
    for (std::size_t i = r->changes.size(); i < count; ++i)
        r->changes.push_back(&d.pending[i].change);
    r->covered.assign(d.gens.begin(), keepAppending ? d.gens.end() - 1 : d.gens.end());
    r->known = d.known;
    r->removeLeftovers = !d.swept;
    r->retry = d.failedTries > 0;
    if (!keepAppending) {
        // Changes from now on go into a journal of their own, apart from the ones rewritten
        // here; those that could not be appended are now only in memory.
        for (std::size_t i = d.journaled; i < d.pending.size(); ++i)
            markMemoryOnly(d, d.pending[i]);
        d.appending = false;
        d.journaled = d.pending.size();
    }
    d.rewriting = true;
    rewrite_ = std::move(r);
    Rewrite* started = rewrite_.get();
    rewrites_.start([this, started] {
        rewrite(*started);
        started->done.store(true, std::memory_order_release);
    });
}

DetailBase DetailStore::baseOf(Rewrite& r) {
    // An unchanged identity lets the remembered head stand in for reading the file again. A
    // missing file compares unequal and goes through readBase.
    if (r.known && disk_.identity(r.path) == r.known->identity) {
        DetailBase base;
        base.head = r.known->head;
        base.identity = r.known->identity;
        base.bodyOffset = r.known->bodyOffset;
        base.foreign = r.known->foreign;
        return base;
    }
    DetailBase base = disk_.readBase(r.path);
    if (base.identity) ++r.filesRead;
    return base;
}

void DetailStore::rewrite(Rewrite& r) {
    r.started = clock_();
    try {
        DetailBase base = baseOf(r);
        // A file that still refuses costs a try no copy of the rows held.
        if (r.retry) disk_.checkWritable(r.path);
        DetailEdit edit = applyDetailChanges(base.head, r.changes);
        for (int attempt = 0; edit.changed && !r.written; ++attempt) {
            DetailDisk::Replace how;
            how.edit = &edit;
            how.base = &base;
            how.removeLeftovers = r.removeLeftovers;
            // The journal says which file holds its changes before that file is in place.
            how.beforeRename = [&](const FileIdentity& id) { markMerged(r, id); };
            try {
                r.written = disk_.replace(r.path, how);
            } catch (const DetailBaseChanged&) {
                // Saved by someone else meanwhile: the changes go onto what they saved.
                if (attempt + 1 == kBaseRetries)
                    throw FileError("Файл \"" + absolutePath(r.path) +
                                    "\" меняется, пока программа его записывает; запись "
                                    "повторится.");
                ++r.filesRead;
                base = disk_.readBase(r.path);
                edit = applyDetailChanges(base.head, r.changes);
            }
        }
        if (r.written) {
            Known k;
            k.identity = *r.written;
            k.head.exists = true;
            k.head.head = edit.head;
            if (const std::string* sixth = edit.line6(base.head)) k.head.line6 = *sixth;
            for (const std::string& l : edit.head) k.bodyOffset += l.size() + 2;
            // A body copied from someone else's file was given CR LF on the way.
            r.known = std::move(k);
        } else if (base.identity) {
            r.known = Known{*base.identity, base.head, base.bodyOffset, base.foreign};
        }
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    r.finished = clock_();
}

void DetailStore::finishRewrite() {
    const std::unique_ptr<Rewrite> r = std::move(rewrite_);
    Day& d = days_.at(r->path);
    d.rewriting = false;
    stats_.filesRead += r->filesRead;
    const auto covered = static_cast<std::ptrdiff_t>(r->covered.size());
    const std::size_t count = r->changes.size();
    const bool newJournal = d.gens.size() > r->covered.size();
    if (r->journalsRemoved)
        for (std::size_t i = 0; i < count; ++i) markMemoryOnly(d, d.pending[i]);
    if (!r->error || r->journalsRemoved) {
        // A change not yet synced in its journal is on the disk in its day file now.
        for (auto g = d.gens.begin(); g != d.gens.begin() + covered; ++g)
            if (g->synced < g->end)
                stats_.longestToDisk = std::max(stats_.longestToDisk, toNs(r->finished - g->since));
        if (!r->journalsRemoved) removeJournals(r->path, r->covered);
        d.gens.erase(d.gens.begin(), d.gens.begin() + covered);
    }
    if (r->error) {
        std::string message = *r->error;
        if (d.memoryOnly > 0)
            message += " Пока записать нельзя, строки детализации хранятся в памяти (не более " +
                       std::to_string(options_.memoryRows) + ").";
        fail(message);
        const int doublings = std::min(d.failedTries++, 20);
        d.notBefore = r->finished + std::min(toTime(options_.retryRest) * (1 << doublings),
                                             toTime(options_.maxRetryRest));
        d.mergeAtOnce = d.mergeAtOnce || r->journalsRemoved || d.memoryOnly > 0;
        d.triedChanges = std::move(r->changes);
        // The journal the rewrite covered takes the next changes, instead of one more each try.
        if (!newJournal && !d.gens.empty()) d.appending = true;
        return;
    }
    d.failedTries = 0;
    if (r->known) {
        d.known = r->known;
        d.fileSize = r->known->identity.size;
    }
    if (r->written) {
        d.swept = true;
        ++stats_.writes;
        stats_.bytesWritten += r->written->size;
    }
    for (std::size_t i = 0; i < count; ++i) {
        d.rowBytes -= bytesOf(d.pending.front().change);
        if (d.pending.front().memoryOnly) --d.memoryOnly;
        d.pending.pop_front();
    }
    d.merged += count;
    d.journaled -= count;
    d.mergeAtOnce = d.journaled < d.pending.size() || d.memoryOnly > 0;
    if (heldInMemory(d) < options_.memoryRows) d.memoryFull = false;
    stats_.changesStored += count;
    const auto took = r->finished - r->started;
    d.lastTook = took;
    stats_.longestWrite = std::max(stats_.longestWrite, toNs(took));
    d.notBefore =
        r->started +
        std::max(toTime(took * (1.0 + options_.restFactor)),
                 seconds(static_cast<double>(d.fileSize) / options_.rewriteBytesPerSecond));
    // Only the file written last is kept in mind: the days before are not written again.
    if (r->written)
        std::erase_if(days_, [&](const auto& day) {
            const Day& other = day.second;
            return day.first != r->path && other.pending.empty() && other.gens.empty();
        });
}

void DetailStore::markMerged(Rewrite& r, const FileIdentity& written) {
    if (r.covered.empty()) return;
    // One marker in the newest covered journal is enough, since recovery reads the journals in
    // order and applies it to all changes before it.
    const std::string name = journalName(r.path, r.covered.back().number);
    try {
        disk_.append(name, journalMergedRecord(written), r.covered.back().end);
        // Synced before the rename: if a crash left the new file in place without its marker, the
        // next start would merge the same changes again.
        disk_.sync(name);
    } catch (const FileError&) {
        // A journal that cannot say so is removed before the rename instead: the changes are
        // in the new file and in memory, and never merged twice. This throws when it cannot.
        r.journalsRemoved = true;
        for (const Generation& g : r.covered) disk_.remove(journalName(r.path, g.number));
    }
}

void DetailStore::removeJournals(const std::string& path, const std::vector<Generation>& gens) {
    for (const Generation& g : gens) {
        const std::string name = journalName(path, g.number);
        try {
            disk_.remove(name);
        } catch (const FileError&) {
            // Its changes are in the file, but its last record names this version of the
            // file only: once the file is written again, a start would merge them twice. Cut
            // to nothing, it holds no change, and the next start removes it.
            try {
                disk_.append(name, {}, 0);
                disk_.sync(name);
                disk_.remove(name);  // lets go of it again
            } catch (const FileError&) {
            }
        }
    }
}

void DetailStore::fail(const std::string& message) {
    ++stats_.failures;
    errors_.push_back(message);
}

}  // namespace zeadc

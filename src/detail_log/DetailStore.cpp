#include "detail_log/DetailStore.h"

#include <algorithm>
#include <utility>

#include "detail_log/DetailJournal.h"
#include "platform/Errors.h"

namespace zeadc {

namespace {

// Someone saving the file again and again while it is rewritten: the try ends there.
constexpr int kBaseRetries = 3;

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

}  // namespace

DetailStore::Ms DetailStore::Options::lagFor(std::uint64_t fileSize) const {
    const auto grown = std::chrono::duration_cast<Ms>(
        std::chrono::duration<double>(static_cast<double>(fileSize) / lagBytesPerSecond));
    return std::clamp(grown, minLag, maxLag);
}

DetailStore::DetailStore(DetailDisk& disk, std::function<Time()> clock, Options options)
    : disk_(disk), clock_(std::move(clock)), options_(options) {}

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
            for (JournalRecord& r : journal.records) {
                if (r.kind == JournalRecord::Kind::Merged) {
                    if (onDisk && sameVersion(r.merged, *onDisk)) merged = changes.size();
                    continue;
                }
                r.change.path = path;
                r.change.header = header;
                changes.push_back(std::move(r.change));
            }
            d.gens.push_back({gen, journal.validEnd});
        }
        for (std::size_t i = merged; i < changes.size(); ++i) {
            d.rowBytes += bytesOf(changes[i]);
            d.pending.push_back({std::move(changes[i]), now});
        }
        stats_.changesRecovered += d.pending.size();
        d.mergeAtOnce = true;
        if (d.pending.empty()) {
            removeJournals(path, d.gens);
            d.gens.clear();
        }
    }
}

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
        d.rowBytes += bytesOf(c);
        ++d.unjournaled;
        d.pending.push_back({std::move(c), now});
    }
}

void DetailStore::journal(const std::string& path, Day& d, Time now) {
    if (d.unjournaled == 0 || now < d.journalRetry) return;
    if (!d.appending) {
        d.gens.push_back({d.nextGen++, 0});
        d.appending = true;
    }
    std::string bytes;
    for (std::size_t i = d.pending.size() - d.unjournaled; i < d.pending.size(); ++i)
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
    g.end += bytes.size();
    stats_.journalBytes += bytes.size();
    d.unjournaled = 0;
    d.unsynced = true;
}

void DetailStore::syncJournal(const std::string& path, Day& d, Time now) {
    if (!d.unsynced) return;
    if (!d.appending) {
        d.unsynced = false;  // a journal no longer appended to is synced with its last record
        return;
    }
    d.lastSync = now;
    try {
        disk_.sync(journalName(path, d.gens.back().number));
    } catch (const FileError&) {
        d.mergeAtOnce = true;
        return;
    }
    ++stats_.syncs;
    d.unsynced = false;
}

void DetailStore::serviceJournals() {
    if (incoming_) take(incoming_());
    const Time now = clock_();
    for (auto& [path, d] : days_) {
        journal(path, d, now);
        if (now >= d.lastSync + options_.syncEvery) syncJournal(path, d, now);
    }
}

bool DetailStore::work(bool everything) {
    const Time now = clock_();
    for (auto& [path, d] : days_) {
        journal(path, d, now);
        if (everything || now >= d.lastSync + options_.syncEvery) syncJournal(path, d, now);
    }
    bool all = true;
    std::string written;
    for (auto& [path, d] : days_) {
        if (!d.pending.empty() && (everything || clock_() >= mergeDue(d)) && merge(path, d))
            written = path;
        all = all && d.pending.empty();
    }
    // Only the file written last is kept in mind: the days before are not written again.
    if (!written.empty())
        std::erase_if(days_, [&](const auto& day) {
            return day.first != written && day.second.pending.empty() && day.second.gens.empty();
        });
    return all;
}

DetailStore::Time DetailStore::mergeDue(const Day& d) const {
    if (d.pending.empty()) return Time::max();
    const Time oldest = d.pending.front().taken;
    if (d.mergeAtOnce) return std::max(oldest, d.notBefore);
    const bool large =
        static_cast<double>(d.rowBytes) >= options_.shareOfFile * static_cast<double>(d.fileSize);
    return std::max(oldest + toTime(large ? options_.minLag : options_.lagFor(d.fileSize)),
                    d.notBefore);
}

DetailStore::Time DetailStore::nextDue() const {
    Time due = Time::max();
    for (const auto& [path, d] : days_) {
        if (d.unjournaled > 0) due = std::min(due, d.journalRetry);
        if (d.unsynced) due = std::min(due, d.lastSync + toTime(options_.syncEvery));
        due = std::min(due, mergeDue(d));
    }
    return due;
}

std::size_t DetailStore::unmerged() const {
    std::size_t n = 0;
    for (const auto& [path, d] : days_) n += d.pending.size();
    return n;
}

DetailBase DetailStore::baseOf(const std::string& path, const Day& d) {
    if (d.known && disk_.identity(path) == d.known->identity) {
        DetailBase base;
        base.head = d.known->head;
        base.identity = d.known->identity;
        base.bodyOffset = d.known->bodyOffset;
        base.foreign = d.known->foreign;
        return base;
    }
    DetailBase base = disk_.readBase(path);
    if (base.identity) ++stats_.filesRead;
    return base;
}

bool DetailStore::merge(const std::string& path, Day& d) {
    const Time start = clock_();
    // Changes from now on go into a journal of their own, apart from the ones merged here.
    if (d.appending) {
        syncJournal(path, d, start);
        d.appending = false;
    }
    const std::size_t count = d.pending.size();
    const std::vector<Generation> covered = d.gens;
    std::vector<const DetailChange*> changes;
    for (std::size_t i = 0; i < count; ++i) changes.push_back(&d.pending[i].change);
    try {
        DetailBase base = baseOf(path, d);
        DetailEdit edit = applyDetailChanges(base.head, changes);
        std::optional<FileIdentity> written;
        for (int attempt = 0; edit.changed && !written; ++attempt) {
            DetailDisk::Replace how;
            how.edit = &edit;
            how.base = &base;
            how.removeLeftovers = !d.swept;
            // The journal says which file holds its changes before that file is in place.
            how.beforeRename = [&](const FileIdentity& id) { markMerged(path, covered, id); };
            how.between = [this] { serviceJournals(); };
            try {
                written = disk_.replace(path, how);
            } catch (const DetailBaseChanged&) {
                // Saved by someone else meanwhile: the changes go onto what they saved.
                if (attempt + 1 == kBaseRetries)
                    throw FileError("Файл \"" + absolutePath(path) +
                                    "\" меняется, пока программа его записывает; запись "
                                    "повторится.");
                ++stats_.filesRead;
                base = disk_.readBase(path);
                edit = applyDetailChanges(base.head, changes);
            }
        }
        d.swept = d.swept || written.has_value();
        if (written) {
            Known k;
            k.identity = *written;
            k.head.exists = true;
            k.head.head = edit.head;
            if (const std::string* sixth = edit.line6(base.head)) k.head.line6 = *sixth;
            for (const std::string& l : edit.head) k.bodyOffset += l.size() + 2;
            // A body copied from someone else's file was given CR LF on the way.
            d.known = std::move(k);
            d.fileSize = written->size;
            ++stats_.writes;
            stats_.bytesWritten += written->size;
        } else if (base.identity) {
            d.known = Known{*base.identity, base.head, base.bodyOffset, base.foreign};
            d.fileSize = base.identity->size;
        }
    } catch (const std::exception& e) {
        fail(e.what());
        d.notBefore = clock_() + toTime(options_.retryRest);
        return false;
    }
    removeJournals(path, covered);
    d.gens.erase(d.gens.begin(), d.gens.begin() + static_cast<std::ptrdiff_t>(covered.size()));
    for (std::size_t i = 0; i < count; ++i) {
        d.rowBytes -= bytesOf(d.pending.front().change);
        d.pending.pop_front();
    }
    d.unjournaled = std::min(d.unjournaled, d.pending.size());
    d.mergeAtOnce = d.unjournaled > 0;
    stats_.changesStored += count;
    const Time end = clock_();
    stats_.longestWrite = std::max(
        stats_.longestWrite, std::chrono::duration_cast<std::chrono::nanoseconds>(end - start));
    d.notBefore =
        start + std::max(toTime((end - start) * (1.0 + options_.restFactor)),
                         seconds(static_cast<double>(d.fileSize) / options_.rewriteBytesPerSecond));
    return true;
}

void DetailStore::markMerged(const std::string& path, const std::vector<Generation>& covered,
                             const FileIdentity& written) {
    if (covered.empty()) return;
    const std::string name = journalName(path, covered.back().number);
    try {
        disk_.append(name, journalMergedRecord(written), covered.back().end);
        disk_.sync(name);
    } catch (const FileError&) {
        // A journal that cannot say so is removed before the rename instead: the changes are
        // in the new file and in memory, and never merged twice. This throws when it cannot.
        for (const Generation& g : covered) disk_.remove(journalName(path, g.number));
    }
}

void DetailStore::removeJournals(const std::string& path, const std::vector<Generation>& gens) {
    for (const Generation& g : gens) {
        try {
            disk_.remove(journalName(path, g.number));
        } catch (const FileError&) {
            // Its changes are in the file, and the journal's last record says so.
        }
    }
}

void DetailStore::fail(const std::string& message) {
    ++stats_.failures;
    errors_.push_back(message);
}

}  // namespace zeadc

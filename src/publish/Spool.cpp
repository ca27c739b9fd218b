/*
 * Keeps a queue in three parts, oldest to newest: front_ in memory, segments_ on disk, back_ in
 * memory. New entries join back_, and its oldest move to a new segment when it grows too long.
 * Taking empties front_ first, refills it from the oldest segment, and turns to back_ only when no
 * segment is left. The constructor picks up segments found in the folder and the destructor writes
 * what memory still holds, so the order lasts from one run to the next.
 */
#include "publish/Spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

constexpr const char* kSegmentPrefix = ".ZE_adcMqtt.spool.";

std::string segmentPath(const std::string& folder, std::uint64_t n) {
    return (std::filesystem::path(folder) / (kSegmentPrefix + std::to_string(n))).string();
}

}  // namespace

std::string spoolLine(const Outgoing& e) {
    // Payloads are JSON or numbers: neither holds a raw tab or line end.
    std::string line = e.leaf + '\t' + std::to_string(e.seq) + '\t' + e.payload;
    // Empty texts are written too, so an alarm's line has as many fields as a row's.
    for (const std::string& p : e.plain) line += '\t' + p;
    line += '\n';
    return line;
}

bool parseSpoolLine(const std::string& line, Outgoing& e) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    // Leaf, number and payload make 3 fields and the plain readings 5, hence 8. The entry may be
    // partly overwritten when false is returned, so use it only after true.
    if (fields.size() != 8 || fields[0].empty()) return false;
    e.leaf = fields[0];
    try {
        e.seq = std::stoull(fields[1]);
    } catch (...) {
        return false;
    }
    e.payload = fields[2];
    for (std::size_t i = 0; i < e.plain.size(); ++i) e.plain[i] = fields[3 + i];
    return true;
}

Spool::Spool(Options options) : options_(std::move(options)) {
    // A zero would make spillOldest write empty segments and free no memory.
    options_.segmentEntries = std::max<std::size_t>(1, options_.segmentEntries);
    if (options_.diskEntries > 0) takeLeftSegments();
}

Spool::~Spool() {
    if (options_.diskEntries > 0) keepMemoryOnDisk();
}

void Spool::keepMemoryOnDisk() {
    try {
        // Entries read back or given back are older than every segment: they go ahead of
        // the oldest segment's lines.
        if (!front_.empty() && !segments_.empty()) {
            std::string bytes;
            for (const Outgoing& e : front_) bytes += spoolLine(e);
            try {
                bytes += readWholeFile(segments_.front().path);
            } catch (const FileError&) {
            }
            writeFileAtomic(segments_.front().path, bytes);
            // Cleared so that the loop below does not write the same entries a second time.
            front_.clear();
        }
        std::string bytes;
        for (const Outgoing& e : front_) bytes += spoolLine(e);
        for (const Outgoing& e : back_) bytes += spoolLine(e);
        // This number is above every segment's, so the newest entries are read last by the next
        // run.
        if (!bytes.empty()) writeFileAtomic(segmentPath(options_.folder, nextSegment_), bytes);
    } catch (const std::exception&) {
        // The program is ending: there is no one left to tell.
    }
}

// Rows a run before could not deliver are still on their way: they are the oldest.
void Spool::takeLeftSegments() {
    std::vector<std::uint64_t> numbers;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(options_.folder, ec)) {
        const std::string name = f.path().filename().string();
        if (!name.starts_with(kSegmentPrefix)) continue;
        const std::string number = name.substr(std::string(kSegmentPrefix).size());
        // A segment's write that was cut short leaves "<n>.tmp-…": not a segment.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
        try {
            numbers.push_back(std::stoull(number));
        } catch (...) {
        }
    }
    // A folder is listed in no set order. Sorting as numbers puts 9 before 10, which sorting as
    // text would not.
    std::sort(numbers.begin(), numbers.end());
    for (std::uint64_t n : numbers) {
        const std::string path = segmentPath(options_.folder, n);
        std::ifstream in(path);
        std::size_t count = 0;
        std::string line;
        Outgoing e;
        while (std::getline(in, line)) {
            // Lines that do not parse are counted too; loadOldestSegment later adds the shortfall
            // to the dropped ones.
            ++count;
            if (parseSpoolLine(line, e)) leftSeq_ = std::max(leftSeq_, e.seq);
        }
        segments_.push_back({path, count});
        diskEntries_ += count;
        nextSegment_ = n + 1;
    }
}

void Spool::push(Outgoing entry) {
    back_.push_back(std::move(entry));
    if (back_.size() > options_.memoryEntries) spillOldest();
}

void Spool::pushFront(std::vector<Outgoing> entries) {
    // Walked backwards because each push_front goes ahead of the last: for A, B, C it puts in C,
    // B, A and the front reads A, B, C.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) front_.push_front(std::move(*it));
}

// Memory's share is full: its oldest segment's worth goes to disk, or, without a disk,
// the oldest entry is dropped.
void Spool::spillOldest() {
    // With the default sizes the 20001st entry sends 5000 to disk and leaves 15001 in memory.
    const std::size_t count = std::min(options_.segmentEntries, back_.size());
    if (options_.diskEntries == 0 || !writeSegment(count)) {
        // One entry came in and one goes out, so the queue does not grow when nothing can be
        // written.
        dropOldest();
        return;
    }
    back_.erase(back_.begin(), back_.begin() + static_cast<std::ptrdiff_t>(count));
    // Whole segments go at a time: at 1005000 entries against 1000000, dropping the oldest 5000 is
    // enough.
    while (diskEntries_ > options_.diskEntries && !segments_.empty()) {
        dropped_ += segments_.front().entries;
        diskEntries_ -= segments_.front().entries;
        std::remove(segments_.front().path.c_str());
        segments_.pop_front();
    }
}

bool Spool::writeSegment(std::size_t count) {
    const std::string path = segmentPath(options_.folder, nextSegment_);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += spoolLine(back_[i]);
    try {
        writeFileAtomic(path, bytes);
    } catch (const std::exception& e) {
        diskError_ = e.what();
        return false;
    }
    diskError_.clear();
    // The number moves on only after a successful write; a failed one is tried again under the
    // same name.
    ++nextSegment_;
    segments_.push_back({path, count});
    diskEntries_ += count;
    return true;
}

void Spool::dropOldest() {
    if (!front_.empty()) {
        front_.pop_front();
    } else if (!segments_.empty()) {
        loadOldestSegment();
        if (!front_.empty()) front_.pop_front();
    } else if (!back_.empty()) {
        back_.pop_front();
    }
    ++dropped_;
}

void Spool::loadOldestSegment() {
    // A copy, since pop_front destroys the element and its path is needed below.
    const Segment segment = segments_.front();
    segments_.pop_front();
    diskEntries_ -= segment.entries;
    std::ifstream in(segment.path);
    if (!in) {
        diskError_ = "Не удалось прочитать файл «" + absolutePath(segment.path) +
                     "»: " + systemReason(errno);
        dropped_ += segment.entries;
        return;
    }
    std::string line;
    std::size_t read = 0;
    Outgoing e;
    while (std::getline(in, line))
        if (parseSpoolLine(line, e)) front_.push_back(e), ++read;
    if (read < segment.entries) dropped_ += segment.entries - read;
    // From here the entries live in front_ alone; the destructor writes back those not taken.
    std::remove(segment.path.c_str());
}

std::optional<Outgoing> Spool::take() {
    while (front_.empty() && !segments_.empty()) loadOldestSegment();
    // The loop above repeats because a segment may yield no entry at all. Here front_ is empty
    // only if no segments remain, so back_ is next in age.
    std::deque<Outgoing>& from = front_.empty() ? back_ : front_;
    if (from.empty()) return std::nullopt;
    Outgoing e = std::move(from.front());
    from.pop_front();
    return e;
}

}  // namespace zeadc

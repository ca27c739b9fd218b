#pragma once

// The rows and events waiting for the broker, oldest first, within a bound. The newest wait
// in memory; once memory's share is full, the oldest of them go to disk in segments beside
// the detail journal (".ZE_adcMqtt.spool.<n>"), read back in order when their turn comes.
// When the disk's share is full too, the oldest segment is dropped and its entries counted.
// Not thread-safe: the publisher guards it.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zeadc {

// One message for the broker: the topic's last level, the payload and, for a row, its
// sequence number and its readings as plain numbers (sent only while the row is current).
struct Outgoing {
    std::string leaf;
    std::string payload;
    std::uint64_t seq = 0;
    std::array<std::string, 5> plain;
};

class Spool {
  public:
    struct Options {
        std::string folder = ".";
        std::size_t memoryEntries = 20000;
        std::size_t segmentEntries = 5000;
        std::size_t diskEntries = 1000000;  // 0: memory only
    };

    explicit Spool(Options options);
    // What waits in memory goes to disk, to be sent first by the next run.
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void push(Outgoing entry);
    // Entries taken but not delivered, back at the front in their order.
    void pushFront(std::vector<Outgoing> entries);
    bool empty() const { return size() == 0; }
    std::size_t size() const { return front_.size() + diskEntries_ + back_.size(); }
    // The oldest entry; nothing when the spool is empty.
    std::optional<Outgoing> take();

    std::size_t bound() const { return options_.memoryEntries + options_.diskEntries; }
    std::uint64_t dropped() const { return dropped_; }
    // The highest sequence number among the rows a run before left on disk; 0 for none.
    std::uint64_t leftSeq() const { return leftSeq_; }
    // The reason the last disk write or read failed; empty when none did.
    const std::string& diskError() const { return diskError_; }

  private:
    struct Segment {
        std::string path;
        std::size_t entries = 0;
    };
    void spillOldest();
    bool writeSegment(std::size_t count);
    void loadOldestSegment();
    void dropOldest();
    void takeLeftSegments();
    void keepMemoryOnDisk();

    Options options_;
    std::deque<Outgoing> front_;  // read back from disk, or given back
    std::deque<Segment> segments_;
    std::size_t diskEntries_ = 0;
    std::deque<Outgoing> back_;  // the newest
    std::uint64_t nextSegment_ = 1;
    std::uint64_t dropped_ = 0;
    std::uint64_t leftSeq_ = 0;
    std::string diskError_;
};

// The text of a segment's entry, one line, and back.
std::string spoolLine(const Outgoing& entry);
bool parseSpoolLine(const std::string& line, Outgoing& entry);

}  // namespace zeadc

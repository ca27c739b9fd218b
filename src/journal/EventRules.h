#pragma once

// What the alarm tick turns into journal events: a channel leaving its band and coming
// back, an output switched by the decision, and the converter falling silent while
// measuring (the link alarm) and answering again. Each tick hands in what it saw; the
// rules compare it with the tick before and return the events, oldest first.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "journal/JournalEvent.h"

namespace zeadc {

inline constexpr int kJournalChannels = 5;
inline constexpr int kJournalOutputs = 6;

// The alarm monitor's verdict on one channel in one tick.
struct BandSample {
    enum class State { Normal, Below, Above };
    State state = State::Normal;
    long double value = 0;
    std::string min;  // the limits as the alarm window shows them
    std::string max;
};

// One output after the decision.
struct OutputSample {
    bool on = false;
    int source = -1;  // the entry of its source list: 0 none, 1..5 channels, 6..10 F1..F5
    double value = 0;
    std::string onLevel;  // "V сраб." and "V откл." as the window shows them
    std::string offLevel;
};

// The link as the alarm tick finds it.
struct LinkSample {
    bool measuring = false;     // measuring from the converter, or waiting for its port to return
    std::uint64_t replies = 0;  // replies filed so far
    std::string port;
    std::int64_t limitMs = 2000;  // no reply for longer than this is the link alarm
};

class EventRules {
  public:
    std::vector<JournalEvent> bands(const DateTime& now,
                                    const std::array<BandSample, kJournalChannels>& seen);
    std::vector<JournalEvent> outputs(const DateTime& now,
                                      const std::array<OutputSample, kJournalOutputs>& seen);
    std::vector<JournalEvent> link(const DateTime& now, const LinkSample& seen);

    bool linkAlarm() const { return link_.alarm; }

  private:
    struct Band {
        BandSample::State state = BandSample::State::Normal;
        std::int64_t sinceMs = 0;
        long double extreme = 0;
    };
    struct Link {
        bool measuring = false;
        std::uint64_t replies = 0;
        std::int64_t lastReplyMs = 0;
        bool alarm = false;
        std::string port;
    };
    std::array<Band, kJournalChannels> bands_{};
    std::array<bool, kJournalOutputs> outputs_{};
    Link link_;
};

}  // namespace zeadc

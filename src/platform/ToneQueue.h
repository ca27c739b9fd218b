#pragma once

// Plays the tones of a speaker on a thread of its own, in call order, so the caller
// never waits for a tone to end: a run of click tones leaves the ticks, the poll loop
// and the alarms going. The device is used by that thread alone.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Services.h"

namespace zeadc {

class ToneQueue final : public Speaker {
  public:
    // Tones waiting longer than this in all are dropped, so sound never lags far
    // behind what caused it.
    static constexpr int kMaxBacklogMs = 2000;

    explicit ToneQueue(Speaker& device);
    // Drops the tones not yet started and waits for the one playing.
    ~ToneQueue() override;
    ToneQueue(const ToneQueue&) = delete;
    ToneQueue& operator=(const ToneQueue&) = delete;

    // Queues the tone and returns at once.
    void beep(int hz, int ms) override;
    // Waits until every tone queued so far has been played.
    void flush();

  private:
    struct Tone {
        int hz;
        int ms;
    };
    void play();

    Speaker& device_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Tone> pending_;
    int pendingMs_ = 0;
    bool playing_ = false;
    bool stopping_ = false;
    std::thread player_;  // last: starts when everything above exists
};

}  // namespace zeadc

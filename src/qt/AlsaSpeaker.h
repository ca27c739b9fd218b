#pragma once

// The speaker on Linux: a sine tone on an ALSA PCM device, played synchronously.
// The device is opened once and kept; with no device every tone is silently nothing.

#include <memory>
#include <string>

#include "platform/Services.h"

struct _snd_pcm;  // ALSA's snd_pcm_t

namespace zeadc {

class AlsaSpeaker final : public Speaker {
  public:
    static constexpr unsigned kSampleRate = 48000;

    // "default" in the program; tests name a file device.
    explicit AlsaSpeaker(const std::string& device = "default");
    ~AlsaSpeaker() override;
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    // Returns when the tone has been played out. A frequency the device cannot
    // reproduce (not below half the sample rate) or a length of 0 plays nothing.
    void beep(int hz, int ms) override;
    bool isOpen() const { return pcm_ != nullptr; }

  private:
    struct PcmCloser {
        void operator()(_snd_pcm* pcm) const;
    };
    bool writeFrames(const short* frames, long count);

    std::unique_ptr<_snd_pcm, PcmCloser> pcm_;
};

}  // namespace zeadc

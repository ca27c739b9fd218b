#include "qt/AlsaSpeaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zeadc {

namespace {

// The device buffer: short, so that a tone ends at most this long after its last sample.
constexpr unsigned kLatencyUs = 20000;
// Ramps at both ends keep the waveform from jumping, which would be heard as a click.
constexpr double kFadeMs = 3.0;
constexpr double kAmplitude = 0.3 * 32767.0;
constexpr long kChunkFrames = 1024;

// A machine without sound is normal for this program: ALSA's messages stay unprinted.
void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The tone's envelope at frame i of n: a raised-cosine ramp up and down.
double envelope(long i, long n, long fade) {
    const long edge = std::min(i, n - 1 - i);
    if (edge >= fade) return 1.0;
    return 0.5 -
           0.5 * std::cos(std::numbers::pi * static_cast<double>(edge) / static_cast<double>(fade));
}

}  // namespace

void AlsaSpeaker::PcmCloser::operator()(_snd_pcm* pcm) const {
    snd_pcm_close(pcm);
}

AlsaSpeaker::AlsaSpeaker(const std::string& device) {
    snd_lib_error_set_handler(&silentAlsaErrors);
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a busy device must not hang the start-up.
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    pcm_.reset(pcm);
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                           1, kLatencyUs) < 0)
        pcm_.reset();
}

AlsaSpeaker::~AlsaSpeaker() {
    pcm_.reset();
    snd_lib_error_set_handler(nullptr);
}

void AlsaSpeaker::beep(int hz, int ms) {
    if (!pcm_ || hz <= 0 || ms <= 0 || static_cast<unsigned>(hz) * 2 >= kSampleRate) return;
    snd_pcm_t* pcm = pcm_.get();
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm) < 0) return;

    const long total = static_cast<long>(kSampleRate) * ms / 1000;
    const long fade =
        std::max(1L, std::min(static_cast<long>(kSampleRate * kFadeMs / 1000.0), total / 4));
    const double step = 2.0 * std::numbers::pi * hz / kSampleRate;
    std::vector<short> chunk;
    chunk.reserve(kChunkFrames);
    for (long start = 0; start < total; start += kChunkFrames) {
        const long count = std::min(kChunkFrames, total - start);
        chunk.clear();
        for (long i = start; i < start + count; ++i) {
            // Phase from the frame number, so long tones do not drift.
            const double phase = step * static_cast<double>(i % kSampleRate);
            chunk.push_back(static_cast<short>(
                std::lround(kAmplitude * envelope(i, total, fade) * std::sin(phase))));
        }
        if (!writeFrames(chunk.data(), count)) return;
    }
    // Returns when the last frame has been played.
    snd_pcm_drain(pcm);
}

bool AlsaSpeaker::writeFrames(const short* frames, long count) {
    snd_pcm_t* pcm = pcm_.get();
    while (count > 0) {
        snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, frames, static_cast<snd_pcm_uframes_t>(count));
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
                snd_pcm_drop(pcm);
                return false;
            }
            continue;
        }
        frames += written;
        count -= written;
    }
    return true;
}

}  // namespace zeadc

// The ALSA speaker plays into a file device ("file" plugin on the null device), so the
// samples it produced can be measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qt/AlsaSpeaker.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

namespace fs = std::filesystem;

std::vector<std::int16_t> readSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return samples;
}

struct Tone {
    double hz;
    int peak;
    int first;
    int last;
    int largestStep;
};

// Frequency from the upward zero crossings; the edges and the largest sample-to-sample
// step show whether the waveform starts and stops without a jump.
Tone analyse(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    Tone t{0, 0, s[begin], s[end - 1], 0};
    std::vector<std::size_t> rising;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) rising.push_back(i);
        t.peak = std::max(t.peak, std::abs(static_cast<int>(s[i])));
        t.largestStep = std::max(t.largestStep, std::abs(s[i] - s[i - 1]));
    }
    if (rising.size() >= 2)
        t.hz = static_cast<double>(rising.size() - 1) * AlsaSpeaker::kSampleRate /
               static_cast<double>(rising.back() - rising.front());
    return t;
}

TEST(AlsaSpeaker, PlaysCleanTonesOfTheRightPitchAndLengthInCallOrder) {
    test::TempWorkDir dir;
    const fs::path file = dir.path() / "tone.raw";
    {
        AlsaSpeaker speaker("file:FILE=" + file.string() + ",FORMAT=raw");
        ASSERT_TRUE(speaker.isOpen());
        speaker.beep(1000, 200);
        speaker.beep(440, 50);
        speaker.beep(1600, 10);
    }
    const auto samples = readSamples(file);
    constexpr std::size_t perMs = AlsaSpeaker::kSampleRate / 1000;
    ASSERT_EQ(samples.size(), (200 + 50 + 10) * perMs);

    const struct {
        std::size_t begin, end;
        double hz;
    } expected[] = {
        {0, 200 * perMs, 1000}, {200 * perMs, 250 * perMs, 440}, {250 * perMs, 260 * perMs, 1600}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.hz);
        const Tone t = analyse(samples, e.begin, e.end);
        EXPECT_NEAR(t.hz, e.hz, e.hz * 0.01);
        EXPECT_GT(t.peak, 5000);
        // Starts and ends at silence, and never jumps: a pure sine of this pitch and
        // peak changes by at most 2*pi*f/rate of its peak from one sample to the next.
        EXPECT_LE(std::abs(t.first), t.peak / 50);
        EXPECT_LE(std::abs(t.last), t.peak / 50);
        EXPECT_LE(t.largestStep, 2 * 3.1416 * e.hz / AlsaSpeaker::kSampleRate * t.peak * 1.05 + 2);
    }
}

TEST(AlsaSpeaker, WithoutADevicePlaysNothingAndReportsNothing) {
    AlsaSpeaker speaker("zeadc_no_such_device");
    EXPECT_FALSE(speaker.isOpen());
    speaker.beep(1000, 10);
}

TEST(AlsaSpeaker, IgnoresTonesItCannotPlay) {
    test::TempWorkDir dir;
    const fs::path file = dir.path() / "tone.raw";
    {
        AlsaSpeaker speaker("file:FILE=" + file.string() + ",FORMAT=raw");
        ASSERT_TRUE(speaker.isOpen());
        speaker.beep(0, 100);
        speaker.beep(1000, 0);
        speaker.beep(30000, 100);
        speaker.beep(500, 20);
    }
    EXPECT_EQ(readSamples(file).size(), 20u * AlsaSpeaker::kSampleRate / 1000);
}

}  // namespace
}  // namespace zeadc

/*
 * Turns waveform texts into settings and settings into counts, and keeps the on/off state of the
 * outputs. Constant, sine and square depend only on the settings and the time passed in, while a
 * ramp advances by being asked, so an extra sample() call shifts what follows. Channels count from
 * 1 outside and from 0 in the arrays; callers must keep them in 1..5, as nothing here checks.
 */
#include "Device.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace zeadc::sim {

namespace {
// The whole text must be a finite number: "12x" stops at the x and fails, and so do "inf" and an
// overflowing value.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}
}  // namespace

std::optional<Waveform> Waveform::parse(const std::string& text) {
    const auto colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : text.substr(colon + 1);
    double number = 0;
    // Tells "sine", which keeps the default period, from "sine:", whose empty argument is refused.
    const bool hasArg = colon != std::string::npos;
    if (hasArg && !parseNumber(arg, number)) return std::nullopt;
    Waveform w;
    if (name == "const") {
        if (!hasArg || number < 0 || number > 65535) return std::nullopt;
        w.kind = Kind::Constant;
        w.value = static_cast<int>(number);
    } else if (name == "sine" || name == "square") {
        // sample() divides by the period, so zero must not get through.
        if (hasArg && number <= 0) return std::nullopt;
        w.kind = name == "sine" ? Kind::Sine : Kind::Square;
        if (hasArg) w.periodS = number;
    } else if (name == "ramp") {
        if (hasArg && (number < 1 || number > 1023)) return std::nullopt;
        w.kind = Kind::Ramp;
        if (hasArg) w.step = static_cast<int>(number);
    } else {
        return std::nullopt;
    }
    return w;
}

Device::Device() {
    for (int k = 0; k < 5; ++k) waves_[static_cast<std::size_t>(k)].phaseDeg = 72.0 * k;
}

void Device::setWaveform(int channel, const Waveform& w) {
    auto& slot = waves_[static_cast<std::size_t>(channel - 1)];
    // A parsed waveform has phase 0; keeping the slot's own phase leaves channel 2 at 72 degrees
    // after "sine:5".
    const double phase = slot.phaseDeg;
    slot = w;
    slot.phaseDeg = phase;
}

int Device::sample(int channel, double tSeconds) {
    const auto i = static_cast<std::size_t>(channel - 1);
    const Waveform& w = waves_[i];
    switch (w.kind) {
        case Waveform::Kind::Constant:
            return w.value;
        case Waveform::Kind::Sine: {
            const double angle =
                2 * std::numbers::pi * tSeconds / w.periodS + w.phaseDeg * std::numbers::pi / 180;
            // Stays within 1..1023, centred on 512.
            return 512 + static_cast<int>(std::lround(511 * std::sin(angle)));
        }
        case Waveform::Kind::Square:
            return std::fmod(tSeconds, w.periodS) < w.periodS / 2 ? 1023 : 0;
        case Waveform::Kind::Ramp: {
            const int v = rampValue_[i];
            // Answers the value before the step: with step 300 the counts run 0, 300, 600, 900,
            // 176.
            rampValue_[i] = (v + w.step) % 1024;
            return v;
        }
    }
    return 0;
}

bool Device::applyOutputCommand(char c) {
    if (c >= 'A' && c <= 'F') {
        outputs_[static_cast<std::size_t>(c - 'A')] = true;
        return true;
    }
    if (c >= 'a' && c <= 'f') {
        outputs_[static_cast<std::size_t>(c - 'a')] = false;
        return true;
    }
    return false;
}

std::string Device::outputStates() const {
    std::string s;
    for (int k = 0; k < 6; ++k)
        s.push_back(static_cast<char>((outputs_[static_cast<std::size_t>(k)] ? 'A' : 'a') + k));
    return s;
}

}  // namespace zeadc::sim

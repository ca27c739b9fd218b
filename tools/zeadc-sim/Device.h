#pragma once

// The converter as the simulator plays it: five channels with a waveform each and six
// outputs. Commands in, reply bytes out; the line, its pacing and its faults are main's.

#include <array>
#include <optional>
#include <string>

namespace zeadc::sim {

struct Waveform {
    enum class Kind { Constant, Sine, Ramp, Square };
    Kind kind = Kind::Sine;
    int value = 0;          // Constant: the count, 0..65535
    double periodS = 10.0;  // Sine, Square
    double phaseDeg = 0.0;  // Sine
    int step = 1;           // Ramp: counts added per request of the channel

    // "const:V", "sine[:PERIOD_S]", "ramp[:STEP]", "square[:PERIOD_S]"; nullopt if not one.
    static std::optional<Waveform> parse(const std::string& text);
};

class Device {
  public:
    Device();
    void setWaveform(int channel, const Waveform& w);  // channel 1..5

    // The count channel 1..5 answers at tSeconds since start.
    int sample(int channel, double tSeconds);
    bool output(int k) const { return outputs_[static_cast<std::size_t>(k - 1)]; }
    // Takes an output command "A".."F" / "a".."f"; false for any other byte.
    bool applyOutputCommand(char c);
    // "ABcdef": capital for an output that is on.
    std::string outputStates() const;

  private:
    std::array<Waveform, 5> waves_;
    std::array<int, 5> rampValue_{};
    std::array<bool, 6> outputs_{};
};

}  // namespace zeadc::sim

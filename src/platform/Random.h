#pragma once

// The run-time library's pseudo-random generator: a 32-bit linear congruential
// sequence that starts from 0 unless seeded, so every run draws the same numbers.

#include <cstdint>

namespace zeadc {

class PseudoRandom {
  public:
    static constexpr std::uint32_t kMultiplier = 134775813;

    // A whole number in 0..range-1.
    std::uint32_t next(std::uint32_t range) {
        state_ = state_ * kMultiplier + 1;
        return static_cast<std::uint32_t>((std::uint64_t{state_} * range) >> 32);
    }
    std::uint32_t state() const { return state_; }

  private:
    std::uint32_t state_ = 0;
};

}  // namespace zeadc

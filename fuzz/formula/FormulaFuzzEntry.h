#pragma once

// One fuzzing input run through the formula evaluator: shared by the libFuzzer target and
// by the test that replays the seed corpus without a fuzzing compiler.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeadc::fuzz {

// Input layout: byte 0 picks the decimal separator (bit 0), how many values Evaluate gets
// (bits 1..3, 0..7) and whether they come from a pool with infinities and NaNs (bit 4);
// byte 1 picks the values; the rest is the formula text.
// Returns an empty string, or a description of the broken rule.
std::string runFormulaInput(const std::uint8_t* data, std::size_t size);

}  // namespace zeadc::fuzz

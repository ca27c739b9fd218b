#pragma once

// One fuzzing input run through the JPEG decoder: shared by the libFuzzer target and by
// the test that replays the seed corpus without a fuzzing compiler.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeadc::fuzz {

// The whole input is the file's bytes. Returns an empty string, or a description of the
// broken rule (a decoded picture whose pixels do not match its size or are not opaque).
std::string runJpegInput(const std::uint8_t* data, std::size_t size);

}  // namespace zeadc::fuzz

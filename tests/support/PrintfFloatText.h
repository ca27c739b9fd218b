#pragma once

// The general float-to-text form and the fixed patterns as they were first written: strings
// all the way, on the digits of the C library's printf. What the fast ones must equal.
// Compiled optimised, as the program was, for the tests' many calls and the benchmark.

#include <string>
#include <string_view>

namespace zeadc::test {

std::string printfFloatToStr(long double value);
std::string printfFormatFloat(std::string_view pattern, long double value);

}  // namespace zeadc::test

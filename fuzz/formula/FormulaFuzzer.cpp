// libFuzzer target: parses and evaluates arbitrary bytes as a formula.

#include <cstdio>
#include <cstdlib>

#include "formula/FormulaFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = zeadc::fuzz::runFormulaInput(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "formula fuzzer: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

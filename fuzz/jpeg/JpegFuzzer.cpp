// libFuzzer target: decodes arbitrary bytes as a JPEG picture.

#include <cstdio>
#include <cstdlib>

#include "jpeg/JpegFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = zeadc::fuzz::runJpegInput(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "jpeg fuzzer: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

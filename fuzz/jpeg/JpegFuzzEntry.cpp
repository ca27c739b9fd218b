#include "jpeg/JpegFuzzEntry.h"

#include "pictures/JpegDecoder.h"

namespace zeadc::fuzz {

std::string runJpegInput(const std::uint8_t* data, std::size_t size) {
    // Smaller than the program's limits, so that one input stays well under a second
    // under the sanitizers.
    JpegLimits limits;
    limits.maxPixels = 4LL * 1024 * 1024;
    limits.maxMemory = 256L * 1024 * 1024;
    limits.maxScans = 200;
    try {
        const Picture p =
            decodeJpeg(std::string(reinterpret_cast<const char*>(data), size), limits);
        if (p.width <= 0 || p.height <= 0) return "decoded an empty picture";
        if (p.pixels.size() !=
            static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
            return "pixel count differs from the size";
        for (std::uint32_t px : p.pixels)
            if ((px >> 24) != 0xFF) return "a pixel is not opaque";
    } catch (const PictureError&) {
        // A damaged file is refused: that is the expected answer.
    }
    return {};
}

}  // namespace zeadc::fuzz

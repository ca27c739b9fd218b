#pragma once

// A decoded picture as plain pixels, and the services that turn pictures into pixels
// and pixels onto paper. The core works on these; the front end implements them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace zeadc {

// 32-bit pixels 0xAARRGGBB, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture() = default;
    // A picture of the given size filled with one pixel value.
    Picture(int w, int h, std::uint32_t fill = 0xFFFFFFFFu)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint32_t& pixel(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool operator==(const Picture&) const = default;
};

// Reads back what was drawn on a picture surface (the chart).
class PixelSource {
  public:
    virtual ~PixelSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The pixels of r; r lies within the surface.
    virtual Picture copyPixels(const Rect& r) const = 0;
};

// The picture formats the front end decodes: bitmaps and icons, and the SVG drawings the
// metafiles are turned into. JPEG is decoded by the core itself.
enum class RasterFormat { Bitmap, Icon };

class PictureCodecs {
  public:
    virtual ~PictureCodecs() = default;
    // Throws AppError with the reason when the bytes are not a picture of that format.
    virtual Picture decodeRaster(const std::string& bytes, RasterFormat format) = 0;
    // Draws an SVG document at its own size on white; throws AppError when it cannot.
    virtual Picture renderSvg(const std::string& svg) = 0;
};

}  // namespace zeadc

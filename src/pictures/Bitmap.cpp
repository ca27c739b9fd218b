/*
 * Builds a complete bitmap file in memory, headers first and then the pixel rows, and hands it to
 * an atomic file write. Sizes are worked out and checked before the first byte is produced, so
 * later narrowing to 32 bits loses nothing. Numbers go out byte by byte, which makes the result
 * independent of the machine's byte order.
 */
#include "pictures/Bitmap.h"

#include <cstdint>
#include <stdexcept>

#include "platform/Files.h"

namespace zeadc {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so 0x12345678 is written as 78 56 34 12.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Rounds three bytes a pixel up to a multiple of four: width 5 gives 15 + 3 = 18, masked to 16,
// while width 4 stays at 12.
std::uint32_t rowBytes(int width) {
    return (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
}

}  // namespace

std::string encodeBitmap(const Picture& picture) {
    if (picture.empty()) throw std::invalid_argument("an empty picture has no bitmap");
    const std::uint32_t stride = rowBytes(picture.width);
    // Computed in 64 bits, because a 32-bit product could wrap and slip under the size limit
    // below.
    const std::uint64_t imageSize =
        std::uint64_t{stride} * static_cast<std::uint32_t>(picture.height);
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    if (fileSize > 0xFFFFFFFFu) throw std::length_error("picture too large for a bitmap file");

    std::string out;
    out.reserve(static_cast<std::size_t>(fileSize));
    // BITMAPFILEHEADER
    out += "BM";
    put32(out, static_cast<std::uint32_t>(fileSize));
    put32(out, 0);
    // Offset of the first pixel byte: 14 + 40 = 54.
    put32(out, kFileHeaderSize + kInfoHeaderSize);
    // BITMAPINFOHEADER
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(picture.width));
    put32(out, static_cast<std::uint32_t>(picture.height));  // positive: bottom-up rows
    put16(out, 1);                                           // planes
    put16(out, 24);                                          // bits per pixel
    put32(out, 0);                                           // BI_RGB
    put32(out, static_cast<std::uint32_t>(imageSize));
    put32(out, static_cast<std::uint32_t>(kPixelsPerMetre));
    put32(out, static_cast<std::uint32_t>(kPixelsPerMetre));
    put32(out, 0);  // colours used
    put32(out, 0);  // important colours

    // Zero to three bytes; a row of width 5 needs 16 - 15 = 1.
    const std::size_t padding = stride - static_cast<std::uint32_t>(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.pixel(x, y);
            // Pixels are 0xAARRGGBB words; the top byte is dropped, as the file has no alpha.
            out.push_back(static_cast<char>(p & 0xFF));          // blue
            out.push_back(static_cast<char>((p >> 8) & 0xFF));   // green
            out.push_back(static_cast<char>((p >> 16) & 0xFF));  // red
        }
        out.append(padding, '\0');
    }
    return out;
}

void saveBitmap(const std::string& path, const Picture& picture) {
    // Encoding finishes before the write begins, so a picture it rejects leaves an existing file
    // as it was.
    writeFileAtomic(path, encodeBitmap(picture));
}

}  // namespace zeadc

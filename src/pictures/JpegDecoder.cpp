#include "pictures/JpegDecoder.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>

namespace zeadc {

static_assert(std::endian::native == std::endian::little,
              "JCS_EXT_BGRA gives 0xAARRGGBB words on little-endian machines only");

namespace {

// libjpeg reports errors through this manager; it jumps back to decodeWithJump instead of
// ending the process, and turns the library's warnings (corrupt or missing data) into errors.
struct ErrorManager {
    jpeg_error_mgr pub;  // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    int maxScans = 0;
    bool created = false;
    bool tooLarge = false;

    Decoder() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&err, 0, sizeof err);
        std::memset(&progress, 0, sizeof progress);
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    jumpBack(cinfo);
}

void onMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning: the data is damaged. Trace messages (level >= 0) are dropped.
    if (level < 0) onError(cinfo);
}

void onProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* decoder = reinterpret_cast<Decoder*>(cinfo->client_data);
    if (d->input_scan_number > decoder->maxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans (%d)",
                      d->input_scan_number);
        jumpBack(cinfo);
    }
}

std::uint32_t cmykToRgb(const JSAMPLE* p, bool adobeInverted) {
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!adobeInverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    const auto r = static_cast<std::uint32_t>(c * k / 255);
    const auto g = static_cast<std::uint32_t>(m * k / 255);
    const auto b = static_cast<std::uint32_t>(y * k / 255);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Runs libjpeg. A library error jumps back here; no object with a destructor is created in
// this frame, so the jump skips nothing. Returns false on a library error or a refused size.
bool decodeWithJump(Decoder& d, const std::string& bytes, const JpegLimits& limits, Picture& out) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.client_data = &d;
    d.cinfo.mem->max_memory_to_use = limits.maxMemory;
    d.progress.progress_monitor = onProgress;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.cinfo, TRUE);

    const long long pixels =
        static_cast<long long>(d.cinfo.image_width) * static_cast<long long>(d.cinfo.image_height);
    if (pixels > limits.maxPixels) {
        d.tooLarge = true;
        return false;
    }
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&d.cinfo);

    const int width = static_cast<int>(d.cinfo.output_width);
    const int height = static_cast<int>(d.cinfo.output_height);
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        auto* row = reinterpret_cast<JSAMPLE*>(out.pixels.data() +
                                               static_cast<std::size_t>(d.cinfo.output_scanline) *
                                                   static_cast<std::size_t>(width));
        // CMYK rows are also four bytes a pixel; they are turned into RGB in place below.
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    if (cmyk) {
        const bool inverted = d.cinfo.saw_Adobe_marker;
        for (std::uint32_t& p : out.pixels) {
            JSAMPLE four[4];
            std::memcpy(four, &p, 4);
            p = cmykToRgb(four, inverted);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

}  // namespace

Picture decodeJpeg(const std::string& bytes, const JpegLimits& limits) {
    Decoder d;
    d.maxScans = limits.maxScans;
    jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = onError;
    d.err.pub.emit_message = onMessage;
    d.cinfo.err = &d.err.pub;

    Picture out;
    if (!decodeWithJump(d, bytes, limits, out)) {
        if (d.tooLarge)
            throw PictureError("рисунок слишком велик (" + std::to_string(d.cinfo.image_width) +
                               " × " + std::to_string(d.cinfo.image_height) + ")");
        throw PictureError(std::string("JPEG: ") + d.err.message);
    }
    return out;
}

}  // namespace zeadc

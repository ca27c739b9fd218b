#include "pictures/Metafile.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/JpegDecoder.h"

namespace zeadc {

namespace {

// A metafile shows at its own size in screen pixels.
constexpr double kScreenDpi = 96.0;
// Larger drawings are refused: the front end would draw them at this size in memory.
constexpr unsigned kMaxSide = 16384;

struct WmfSession {
    wmfAPI* api = nullptr;
    bool open = false;
    ~WmfSession() {
        if (!api) return;
        if (open) wmf_mem_close(api);
        wmf_api_destroy(api);
    }
};

struct MallocFree {
    void operator()(char* p) const { std::free(p); }
};

[[noreturn]] void notAMetafile(const char* kind) {
    throw PictureError(std::string("файл не является метафайлом ") + kind);
}

}  // namespace

std::string wmfToSvg(const std::string& bytes) {
    if (bytes.empty()) notAMetafile("WMF");
    // libwmf reads from a buffer it may not change; keep our own copy for it.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());

    WmfSession s;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    // No messages on the terminal: a failure comes back as the error code.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&s.api, flags, &options) != wmf_E_None) {
        s.api = nullptr;  // wmf_api_create destroys what it made on failure
        throw PictureError("libwmf не запустилась");
    }
    if (wmf_mem_open(s.api, data.data(), static_cast<long>(data.size())) != wmf_E_None)
        notAMetafile("WMF");
    s.open = true;

    wmfD_Rect bbox;
    if (wmf_scan(s.api, 0, &bbox) != wmf_E_None) notAMetafile("WMF");
    unsigned width = 0, height = 0;
    if (wmf_display_size(s.api, &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None ||
        width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        notAMetafile("WMF");

    wmf_svg_t* svg = WMF_SVG_GetData(s.api);
    svg->out = wmf_stream_create(s.api, nullptr);  // to memory
    if (!svg->out) throw PictureError("libwmf: нет памяти");
    static char description[] = "";
    svg->Description = description;
    svg->bbox = bbox;
    svg->width = width;
    svg->height = height;
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    const wmf_error_t played = wmf_play(s.api, 0, &bbox);

    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(s.api, svg->out, &text, &length);
    svg->out = nullptr;
    // The text was allocated by libwmf's allocator and is freed with the session.
    std::string out = text ? std::string(text, length) : std::string();
    if (played != wmf_E_None || out.empty()) notAMetafile("WMF");
    return out;
}

std::string emfToSvg(const std::string& bytes) {
    // An EMF header record is at least 88 bytes with " EMF" at offset 40.
    if (bytes.size() < 88 || bytes.compare(40, 4, " EMF") != 0) notAMetafile("EMF");
    std::vector<char> data(bytes.begin(), bytes.end());
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    // Plain SVG elements; with a namespace prefix the library also leaks the prefix it builds.
    static char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.emfplus = true;
    options.svgDelimiter = true;
    char* text = nullptr;
    std::size_t length = 0;
    const int ok = emf2svg(data.data(), data.size(), &text, &length, &options);
    std::unique_ptr<char, MallocFree> owned(text);
    if (!ok || !text || length == 0) notAMetafile("EMF");
    return std::string(text, length);
}

}  // namespace zeadc

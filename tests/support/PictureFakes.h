/*
 * Code under test reaches these fakes through the services member of FakePictureServices, while
 * the test prepares and inspects them through their public fields. Dialog answers have to be
 * queued before the code asks, and each call leaves its arguments behind for later checks.
 * placePicture and FakeChart work together: a chart filled that way yields copies whose pixels
 * still name the coordinates they came from. BitmapOnlyCodecs closes the circle by turning written
 * bitmap bytes back into a Picture that can be compared pixel by pixel.
 */
#pragma once

// Recording stand-ins for the picture services: the dialogs answer from a script, the
// printer keeps what was drawn on it, the chart is a picture in memory.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Picture.h"
#include "platform/PictureDialogs.h"
#include "platform/PictureServices.h"
#include "platform/Printer.h"

namespace zeadc::test {

class FakeChart final : public PixelSource {
  public:
    explicit FakeChart(Picture p = Picture(1920, 1080)) : picture(std::move(p)) {}
    int width() const override { return picture.width; }
    int height() const override { return picture.height; }
    // The right and bottom edges may equal the chart's size: with the default chart a right of
    // 1920 passes and 1921 throws. A rectangle that reaches outside is refused, not clipped.
    Picture copyPixels(const Rect& r) const override {
        if (r.left < 0 || r.top < 0 || r.right > width() || r.bottom > height())
            throw std::out_of_range("copyPixels outside the chart");
        Picture out(r.width(), r.height());
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                out.pixel(x, y) = picture.pixel(r.left + x, r.top + y);
        return out;
    }
    // Open to the test, which may replace it at any time; width() and height() follow the new
    // picture.
    Picture picture;
};

// A chart whose pixel (x, y) tells its own place: easy to check where a copy came from.
inline std::uint32_t placePixel(int x, int y) {
    // Opaque alpha, then 12 bits of x, then 12 bits of y: (5, 7) gives 0xFF005007. The pattern
    // repeats every 4096 pixels, so places are unique only in pictures up to that size on a side.
    return 0xFF000000u | (static_cast<std::uint32_t>(x & 0xFFF) << 12) |
           static_cast<std::uint32_t>(y & 0xFFF);
}
inline Picture placePicture(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixel(x, y) = placePixel(x, y);
    return p;
}

class FakeDialogs final : public PictureDialogs {
  public:
    std::optional<std::string> openPicture(const std::string& filter) override {
        openFilters.push_back(filter);
        // The filter is recorded first, so it is kept even when the script has run out and next()
        // throws.
        return next(openAnswers);
    }
    std::optional<std::string> savePicture(const std::string& defaultName,
                                           const std::string& filter,
                                           const std::string& title) override {
        saveDefaults.push_back(defaultName);
        saveFilters.push_back(filter);
        saveTitles.push_back(title);
        return next(saveAnswers);
    }
    bool confirmReplace(const std::string& path, const std::string& title) override {
        replaceQuestions.push_back(path);
        replaceTitles.push_back(title);
        return replaceAnswer;
    }

    // Used up from the front, one entry per dialog. An entry may be nullopt, which is handed on as
    // it is and differs from an empty queue.
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    // Not a queue: the same answer serves every replace question until the test changes it.
    bool replaceAnswer = false;
    std::vector<std::string> openFilters, saveDefaults, saveFilters, saveTitles, replaceQuestions,
        replaceTitles;

  private:
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& answers) {
        // A dialog too many fails loudly here; front() on an empty deque would be undefined.
        if (answers.empty()) throw std::logic_error("dialog shown more often than scripted");
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

class RecordingPrinter final : public Printer {
  public:
    struct Text {
        int x, y;
        std::string text;
    };
    bool printDialog() override {
        ++dialogs;
        return confirm;
    }
    void beginDoc() override { log.push_back("begin"); }
    void endDoc() override { log.push_back("end"); }
    void abortDoc() override { log.push_back("abort"); }
    int pageWidth() const override { return width; }
    void stretchDraw(const Rect& dest, const Picture& picture) override {
        log.push_back("picture");
        // Only the last picture and its place are kept, though the log gains an entry for each
        // call.
        drawnAt = dest;
        drawn = picture;
    }
    void textOut(int x, int y, const std::string& text) override {
        log.push_back("text");
        texts.push_back({x, y, text});
    }

    bool confirm = true;
    int width = 4800;
    int dialogs = 0;
    // One list for all drawing calls, so a test can check their order, such as begin, picture,
    // text, end. The nth "text" entry belongs to texts[n], counting from zero.
    std::vector<std::string> log;
    Rect drawnAt;
    Picture drawn;
    std::vector<Text> texts;
};

// Reads the 24-bit bitmaps the program writes; the real front end decodes bitmaps with Qt.
// Icons and metafile drawings are not needed by the core tests.
class BitmapOnlyCodecs final : public PictureCodecs {
  public:
    Picture decodeRaster(const std::string& bytes, RasterFormat format) override {
        // The 54 bytes ensure that the header reads below, the last of which ends at byte 25, stay
        // inside the string.
        if (format != RasterFormat::Bitmap || bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
            throw AppError("not a bitmap");
        // Little-endian. Each byte passes through unsigned char, since a signed char of 0x80 or
        // more would spread its sign over the higher bits.
        auto u32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
        };
        const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
        // Rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16, a width
        // of 4 takes 12 exactly.
        const std::size_t offset = u32(10), stride = (static_cast<std::size_t>(w) * 3 + 3) & ~3u;
        // A height stored as negative, the mark of a top-down bitmap, is refused here too.
        if (w <= 0 || h <= 0 || bytes.size() < offset + stride * static_cast<std::size_t>(h))
            throw AppError("damaged bitmap");
        Picture p(w, h);
        for (int y = 0; y < h; ++y) {
            // The file holds the bottom row first: with h = 3, picture row 0 is read from the
            // third stored row.
            const std::size_t row = offset + stride * static_cast<std::size_t>(h - 1 - y);
            for (int x = 0; x < w; ++x) {
                const auto* px = reinterpret_cast<const unsigned char*>(bytes.data() + row + 3 * x);
                // Bytes are stored blue, green, red: 01 02 03 becomes 0xFF030201.
                p.pixel(x, y) =
                    0xFF000000u | std::uint32_t{px[2]} << 16 | std::uint32_t{px[1]} << 8 | px[0];
            }
        }
        return p;
    }
    Picture renderSvg(const std::string&) override { throw AppError("no SVG here"); }
};

// The picture services on fakes, for a harness or a whole program.
struct FakePictureServices {
    FakeChart chart;
    FakeDialogs dialogs;
    RecordingPrinter printer;
    BitmapOnlyCodecs codecs;
    // Declared last because members are initialised in order, and this one is built from the four
    // above.
    PictureServices services{chart, dialogs, printer, codecs};
};

}  // namespace zeadc::test

// JPEG decoding through libjpeg: the kinds of JPEG files an operator meets, damaged ones
// that must come back as errors, and the fuzzer's seeds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PictureData.h"
#include "jpeg/JpegFuzzEntry.h"
#include "pictures/JpegDecoder.h"
#include "platform/Files.h"

namespace zeadc::test {
namespace {

int red(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int green(std::uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int blue(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

TEST(JpegDecoderTest, DecodesTheKindsOfJpegFiles) {
    struct Case {
        const char* file;
        int width, height;
    };
    for (const Case& c : {Case{"baseline.jpg", 160, 120}, Case{"progressive.jpg", 160, 120},
                          Case{"grey.jpg", 40, 30}, Case{"cmyk.jpg", 33, 21}}) {
        const Picture p = decodeJpeg(pictureData(c.file));
        EXPECT_EQ(p.width, c.width) << c.file;
        EXPECT_EQ(p.height, c.height) << c.file;
        ASSERT_EQ(p.pixels.size(), std::size_t(c.width) * std::size_t(c.height)) << c.file;
        for (std::uint32_t px : p.pixels) ASSERT_EQ(px >> 24, 0xFFu) << c.file;
    }
}

TEST(JpegDecoderTest, ColoursComeOutInTheirChannels) {
    // grey.jpg runs from white at the top to black at the bottom.
    const Picture grey = decodeJpeg(pictureData("grey.jpg"));
    const std::uint32_t top = grey.pixel(20, 0), bottom = grey.pixel(20, 29);
    EXPECT_EQ(red(top), green(top));
    EXPECT_EQ(green(top), blue(top));
    EXPECT_GT(red(top), 240);
    EXPECT_LT(red(bottom), 15);
    // cmyk.jpg runs from red at the top to green at the bottom, stored as Adobe CMYK.
    const Picture cmyk = decodeJpeg(pictureData("cmyk.jpg"));
    const std::uint32_t first = cmyk.pixel(16, 0), last = cmyk.pixel(16, 20);
    EXPECT_GT(red(first), 200);
    EXPECT_LT(green(first), 60);
    EXPECT_GT(green(last), 200);
    EXPECT_LT(red(last), 60);
    // The same picture stored baseline and progressive decodes alike.
    const Picture baseline = decodeJpeg(pictureData("baseline.jpg"));
    const Picture progressive = decodeJpeg(pictureData("progressive.jpg"));
    int largest = 0;
    for (std::size_t i = 0; i < baseline.pixels.size(); ++i)
        largest = std::max(largest, std::abs(red(baseline.pixels[i]) - red(progressive.pixels[i])));
    EXPECT_LE(largest, 8);
}

TEST(JpegDecoderTest, DamagedFilesAreErrorsNotCrashes) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    const std::string whole = pictureData("baseline.jpg");
    std::string flipped = whole;
    for (std::size_t i = 600; i < flipped.size(); i += 97)
        flipped[i] = static_cast<char>(~flipped[i]);
    for (const Case& c :
         {Case{"truncated", pictureData("truncated.jpg")}, Case{"text", pictureData("text.jpg")},
          Case{"empty", ""}, Case{"header only", whole.substr(0, 2)}, Case{"bits flipped", flipped},
          Case{"bitmap", pictureData("bitmap.bmp")}}) {
        try {
            decodeJpeg(c.bytes);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const PictureError& e) {
            EXPECT_NE(std::string(e.what()), "") << c.name;
        }
    }
}

TEST(JpegDecoderTest, RefusesPicturesAboveTheLimitsBeforeDecoding) {
    JpegLimits small;
    small.maxPixels = 160 * 120 - 1;
    EXPECT_THROW(decodeJpeg(pictureData("baseline.jpg"), small), PictureError);
    // A progressive picture needs a handful of scans; a limit under that refuses it.
    JpegLimits fewScans;
    fewScans.maxScans = 2;
    EXPECT_THROW(decodeJpeg(pictureData("progressive.jpg"), fewScans), PictureError);
    EXPECT_NO_THROW(decodeJpeg(pictureData("baseline.jpg"), fewScans));
}

TEST(JpegDecoderTest, EveryFuzzSeedRunsCleanly) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZEADC_JPEG_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(
            fuzz::runJpegInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            "")
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace zeadc::test

// The chart snapshot, its default name, the printed page and the bitmap file format.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pictures/Bitmap.h"
#include "pictures/ChartSnapshot.h"
#include "pictures/PicturePage.h"
#include "support/PictureFakes.h"

namespace zeadc::test {
namespace {

// The snapshot is 154 pixels narrower and 129 lower than the window, and at least 1 by 1: 833 by
// 387 gives 679 by 258, while 100 by 100 would go negative and gives 1 by 1.
TEST(ChartSnapshotTest, SizeFollowsTheMainWindowsOuterSize) {
    struct Case {
        int outerW, outerH, snapW, snapH;
    };
    for (const Case& c : {Case{833, 387, 679, 258}, Case{1920, 387, 1766, 258},
                          Case{1280, 1024, 1126, 895}, Case{100, 100, 1, 1}}) {
        // The panel is larger than every expected snapshot here, and its size has no influence on
        // the result.
        const ChartWindow w{c.outerW, c.outerH, 2000, 2000};
        EXPECT_EQ(snapshotWidth(w), c.snapW) << c.outerW;
        EXPECT_EQ(snapshotHeight(w), c.snapH) << c.outerH;
    }
}

// Each pixel must equal the one at the same place in the source, so any shift of the corner would
// show. Of the 688 by 311 panel, the last 9 columns and 53 rows are dropped.
TEST(ChartSnapshotTest, CopiesThePanelFromTheChartsCorner) {
    const FakeChart chart(placePicture(1920, 1080));
    // The panel is larger than the snapshot: cut off at the right and bottom.
    const Picture p = makeChartSnapshot(chart, {833, 387, 688, 311});
    ASSERT_EQ(p.width, 679);
    ASSERT_EQ(p.height, 258);
    EXPECT_EQ(p.pixel(0, 0), placePixel(0, 0));
    EXPECT_EQ(p.pixel(678, 257), placePixel(678, 257));
    EXPECT_EQ(p.pixel(300, 100), placePixel(300, 100));
}

TEST(ChartSnapshotTest, WhereThePanelIsSmallerTheRestStaysWhite) {
    const FakeChart chart(placePicture(1920, 1080));
    const Picture p = makeChartSnapshot(chart, {833, 387, 600, 200});
    ASSERT_EQ(p.width, 679);
    // This is the last pixel inside the 600 by 200 panel; column 600 and row 200 are the first
    // ones outside it.
    EXPECT_EQ(p.pixel(599, 199), placePixel(599, 199));
    EXPECT_EQ(p.pixel(600, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.pixel(0, 200), 0xFFFFFFFFu);
    EXPECT_EQ(p.pixel(678, 257), 0xFFFFFFFFu);
    // A panel not laid out yet gives a white snapshot, not an error.
    const Picture blank = makeChartSnapshot(chart, {833, 387, 0, 0});
    EXPECT_EQ(blank, Picture(679, 258, 0xFFFFFFFFu));
}

// Windows does not allow colons in file names, so the time is written with dots. The 15 March case
// settles the order, since 15 cannot be a month.
TEST(ChartSnapshotTest, DefaultNameIsMonthFirstWithoutColons) {
    struct Case {
        DateTime when;
        const char* name;
    };
    for (const Case& c : {Case{{2008, 2, 1, 9, 5, 3}, "02.01.08_09.05.03.bmp"},
                          Case{{2008, 3, 15, 14, 5, 9}, "03.15.08_14.05.09.bmp"},
                          Case{{2031, 12, 31, 23, 59, 59}, "12.31.31_23.59.59.bmp"}})
        EXPECT_EQ(defaultPictureName(c.when), c.name);
}

TEST(PicturePageTest, PictureAcrossTheWidthCaptionAndDateUnderIt) {
    RecordingPrinter printer;
    printer.width = 4800;
    const Picture picture(679, 258, 0xFF102030u);
    printPicturePage(printer, picture, kScreenPrintCaption, DateTime{2008, 2, 1, 9, 5, 3});
    EXPECT_EQ(printer.log, (std::vector<std::string>{"begin", "picture", "text", "text", "end"}));
    EXPECT_EQ(printer.drawnAt.left, 0);
    EXPECT_EQ(printer.drawnAt.top, 0);
    EXPECT_EQ(printer.drawnAt.width(), 4800);
    EXPECT_EQ(printer.drawnAt.height(), 1824);
    EXPECT_EQ(printer.drawn, picture);
    ASSERT_EQ(printer.texts.size(), 2u);
    EXPECT_EQ(printer.texts[0].x, 0);
    EXPECT_EQ(printer.texts[0].y, 1824);
    EXPECT_EQ(printer.texts[0].text, "Распечатано с экрана программы ЗЕ-VED1");
    EXPECT_EQ(printer.texts[1].x, 0);
    EXPECT_EQ(printer.texts[1].y, 1924);
    // The printed date puts the day first, unlike the default file name: 1 February is 01.02.08
    // here.
    EXPECT_EQ(printer.texts[1].text, "Дата печати 01.02.08  Время печати 09:05:03");
}

// Rounding halves upward would fail on page width 5 with a 2 by 1 picture: 2.5 must become 2,
// while 1.5 becomes 2 and 3.5 becomes 4.
TEST(PicturePageTest, ScaledHeightRoundsHalvesToEven) {
    struct Case {
        int page, w, h, scaled;
    };
    for (const Case& c : {Case{4800, 679, 258, 1824}, Case{3, 2, 1, 2}, Case{5, 2, 1, 2},
                          Case{7, 2, 1, 4}, Case{4960, 1766, 258, 725}, Case{100, 100, 1, 1}})
        EXPECT_EQ(layOutPicturePage(c.page, c.w, c.h).picture.height(), c.scaled)
            << c.page << " " << c.w << "x" << c.h;
}

// Once the document has begun, an error must lead to abortDoc instead of endDoc and still reach
// the caller.
TEST(PicturePageTest, AFailureWhileDrawingDropsTheDocument) {
    struct FailingPrinter final : public Printer {
        bool printDialog() override { return true; }
        void beginDoc() override { log += "begin "; }
        void endDoc() override { log += "end "; }
        void abortDoc() override { log += "abort "; }
        int pageWidth() const override { return 100; }
        void stretchDraw(const Rect&, const Picture&) override { throw AppError("no paper"); }
        void textOut(int, int, const std::string&) override {}
        std::string log;
    } printer;
    EXPECT_THROW(printPicturePage(printer, Picture(2, 2), "x", {}), AppError);
    EXPECT_EQ(printer.log, "begin abort ");
}

// Reads four bytes with the lowest first, so the loop starts at the highest. The cast to unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the bits already gathered. The
// caller must make sure that at + 3 lies inside the string.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(BitmapTest, TwentyFourBitRowsBottomUpPaddedToFourBytes) {
    Picture p(3, 2);
    p.pixel(0, 0) = 0xFF112233u;  // top left
    p.pixel(2, 1) = 0xFFAABBCCu;  // bottom right
    const std::string b = encodeBitmap(p);
    const std::size_t stride = 12;  // 3 pixels of 3 bytes, padded to 12
    // The pixels follow a 14-byte file header and a 40-byte info header, so the whole file is 54 +
    // 24 = 78 bytes. Stopping here on a wrong size keeps the reads below within the string.
    ASSERT_EQ(b.size(), 54 + 2 * stride);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), 3u);
    EXPECT_EQ(le32(b, 22), 2u);
    // Planes and bit depth are two 16-bit fields side by side, read here as one number with the
    // depth in the upper half.
    EXPECT_EQ(le32(b, 26), 1u | 24u << 16);  // one plane, 24 bits
    EXPECT_EQ(le32(b, 30), 0u);              // uncompressed
    EXPECT_EQ(le32(b, 34), 2 * stride);
    // The first row in the file is the bottom one; blue, green, red.
    EXPECT_EQ(b.substr(54 + 6, 3), "\xCC\xBB\xAA");
    // Nine bytes of pixels leave three bytes of padding, which must be zero.
    EXPECT_EQ(b.substr(54 + 9, 3), std::string(3, '\0'));
    EXPECT_EQ(b.substr(54 + stride, 3), "\x33\x22\x11");
    // And it reads back as it was.
    EXPECT_EQ(BitmapOnlyCodecs().decodeRaster(b, RasterFormat::Bitmap), p);
}

}  // namespace
}  // namespace zeadc::test

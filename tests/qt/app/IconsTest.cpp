// Every registered glyph is painted, and no two alike: a picture registered blank would be
// a blank button.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <string>
#include <vector>

#include "qt/Icons.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

QImage imageOf(const std::string& g) {
    // One fixed pixel format, because QImage's comparison also calls images of different formats
    // unequal, which would hide two glyphs that look alike.
    return glyphIcon(g).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

int paintedPixels(const QImage& image) {
    int painted = 0;
    // Any alpha above zero counts, so faint antialiased edges do too.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

TEST(Icons, EveryGlyphIsPaintedAndDiffersFromEveryOther) {
    test::ensureQApplication();
    std::vector<QImage> seen;
    const std::vector<std::string> names = glyphPainters().names();
    // An empty registry would otherwise pass, as the loop below would check nothing.
    EXPECT_GE(names.size(), 25u);
    for (const std::string& name : names) {
        const QImage image = imageOf(name);
        EXPECT_GT(paintedPixels(image), 20) << name << " is blank";
        // Each pass pushes one image, even after a failed check, so seen[j] is the picture of
        // names[j]. The push comes after this loop, or a glyph would be compared with itself.
        for (std::size_t j = 0; j < seen.size(); ++j)
            EXPECT_NE(image, seen[j]) << name << " looks like " << names[j];
        seen.push_back(image);
    }
    EXPECT_TRUE(glyphIcon("").isNull());
    EXPECT_TRUE(glyphIcon("NoSuchPicture").isNull());
}

}  // namespace
}  // namespace zeadc

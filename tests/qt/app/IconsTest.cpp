// Every glyph of the enum is painted, and no two alike: a glyph added without its picture
// would be a blank button.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <vector>

#include "qt/Icons.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

QImage imageOf(Glyph g) {
    return glyphIcon(g).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

int paintedPixels(const QImage& image) {
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

TEST(Icons, EveryGlyphIsPaintedAndDiffersFromEveryOther) {
    test::ensureQApplication();
    std::vector<QImage> seen;
    for (int i = static_cast<int>(Glyph::None) + 1; i < static_cast<int>(Glyph::Count); ++i) {
        const QImage image = imageOf(static_cast<Glyph>(i));
        EXPECT_GT(paintedPixels(image), 20) << "glyph #" << i << " is blank";
        for (std::size_t j = 0; j < seen.size(); ++j)
            EXPECT_NE(image, seen[j]) << "glyph #" << i << " looks like glyph #" << j + 1;
        seen.push_back(image);
    }
    EXPECT_TRUE(glyphIcon(Glyph::None).isNull());
}

}  // namespace
}  // namespace zeadc

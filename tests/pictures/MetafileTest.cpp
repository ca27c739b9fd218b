// Windows metafiles turned into SVG documents by libwmf and libemf2svg.

#include <gtest/gtest.h>

#include <string>

#include "PictureData.h"
#include "pictures/JpegDecoder.h"
#include "pictures/Metafile.h"
#include "platform/Files.h"

namespace zeadc::test {
namespace {

// The width and height checks print the whole SVG when they fail, because the attributes come from
// libwmf and its wording has to be seen to be corrected here.
TEST(MetafileTest, WmfBecomesAnSvgOfItsSizeAtScreenResolution) {
    const std::string svg = wmfToSvg(pictureData("metafile.wmf"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // 1000 × 500 units at 1000 units to the inch: 96 × 48 pixels.
    EXPECT_NE(svg.find("width=\"96\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("height=\"48\""), std::string::npos) << svg;
    // The two tests look for red in different spellings: a colour name in this SVG, and the hex
    // form #FF0000 in the one made from the EMF.
    EXPECT_NE(svg.find("red"), std::string::npos) << svg;
}

TEST(MetafileTest, EmfBecomesAnSvg) {
    const std::string svg = emfToSvg(pictureData("metafile.emf"));
    // libemf2svg takes the inclusive bounds 0..99 × 0..49 as 99 × 49.
    EXPECT_NE(svg.find("<svg "), std::string::npos) << svg;
    // Both attributes are matched as one string, so their order, the single space and the four
    // decimals all count.
    EXPECT_NE(svg.find("width=\"99.0000\" height=\"49.0000\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("fill=\"#FF0000\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << svg;
}

// Each converter is given nothing, plain text, the first bytes of its own format and a whole file
// of the other format. The last case shows that a valid metafile of the wrong kind is refused too.
// A failure prints the byte count, since the bytes themselves may be binary.
TEST(MetafileTest, WhatIsNotAMetafileIsAnError) {
    const std::string wmf = pictureData("metafile.wmf");
    const std::string emf = pictureData("metafile.emf");
    for (const std::string& bytes :
         {std::string(), std::string("text, not a metafile"), wmf.substr(0, 30), emf})
        EXPECT_THROW(wmfToSvg(bytes), PictureError) << bytes.size();
    for (const std::string& bytes :
         {std::string(), std::string("text, not a metafile"), emf.substr(0, 60), wmf})
        EXPECT_THROW(emfToSvg(bytes), PictureError) << bytes.size();
}

}  // namespace
}  // namespace zeadc::test

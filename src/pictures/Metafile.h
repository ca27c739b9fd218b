#pragma once

// Windows metafiles turned into SVG documents, which the front end then draws:
// .wmf through libwmf, .emf through libemf2svg.

#include <string>

namespace zeadc {

// Both throw PictureError when the bytes are not a metafile of that kind.
std::string wmfToSvg(const std::string& bytes);
std::string emfToSvg(const std::string& bytes);

}  // namespace zeadc

#pragma once

// Windows bitmap files (.bmp) as other programs open them: 24 bits a pixel, rows
// bottom-up and padded to four bytes, 96 dots per inch.

#include <string>

#include "platform/Picture.h"

namespace zeadc {

std::string encodeBitmap(const Picture& picture);
// Replaces the file atomically; throws FileError naming the path.
void saveBitmap(const std::string& path, const Picture& picture);

}  // namespace zeadc

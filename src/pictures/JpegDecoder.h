#pragma once

// JPEG pictures decoded with libjpeg. A damaged or hostile file ends in PictureError,
// never in the library's own exit from the process, and the work it can cause is bounded.

#include <cstddef>
#include <string>

#include "platform/Errors.h"
#include "platform/Picture.h"

namespace zeadc {

// A file that is not a picture of its format, with the decoder's reason.
class PictureError : public AppError {
  public:
    using AppError::AppError;
};

struct JpegLimits {
    // Pictures larger than this are refused before any pixel is decoded.
    long long maxPixels = 64LL * 1024 * 1024;
    // Memory the library may take for one picture (progressive pictures keep every
    // coefficient until the end).
    long maxMemory = 1024L * 1024 * 1024;
    // A progressive picture needs some ten scans; thousands are an attack on the CPU.
    int maxScans = 1000;
};

// Decodes baseline, progressive, grey and CMYK pictures; throws PictureError with
// libjpeg's message when the bytes are not a whole JPEG picture (a truncated file too).
Picture decodeJpeg(const std::string& bytes, const JpegLimits& limits = {});

}  // namespace zeadc

#pragma once

// Picture files as the view window opens them: the format follows the file's extension,
// as the open dialog's filters do.

#include <optional>
#include <string>

#include "platform/Picture.h"

namespace zeadc {

enum class PictureFormat { Bitmap, Jpeg, Icon, Metafile, EnhancedMetafile };

// The format of a file name's extension (any letter case); empty for one no picture has.
std::optional<PictureFormat> pictureFormatOf(const std::string& path);

// The open dialog's filter: every format together first, then one entry per format.
const std::string& openPictureFilter();

// Decodes a file's bytes in the given format; throws PictureError with the reason.
Picture decodePicture(const std::string& bytes, PictureFormat format, PictureCodecs& codecs);

// Reads and decodes a picture file. Any failure (missing, unreadable, damaged, not a
// picture) throws PictureError whose message names the file's full path and the reason.
Picture loadPictureFile(const std::string& path, PictureCodecs& codecs);

}  // namespace zeadc

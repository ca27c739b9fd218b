/*
 * Turns a path into a decoded picture: the extension alone picks the format, the whole file is
 * read, and its bytes go to the JPEG decoder, to the raster codecs or, for metafiles, through SVG.
 * A renamed file therefore goes to the decoder its name asks for. A new format needs an entry in
 * the extension table, the dialog filter and the decoding switch alike.
 */
#include "pictures/PictureFile.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "pictures/JpegDecoder.h"
#include "pictures/Metafile.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

struct Extension {
    std::string_view ext;
    PictureFormat format;
};

// Keys are lower case and without the dot, because the lookup compares them exactly with the
// lowered extension.
constexpr std::array<Extension, 6> kExtensions = {{
    {"bmp", PictureFormat::Bitmap},
    {"jpg", PictureFormat::Jpeg},
    {"jpeg", PictureFormat::Jpeg},
    {"ico", PictureFormat::Icon},
    {"emf", PictureFormat::EnhancedMetafile},
    {"wmf", PictureFormat::Metafile},
}};

std::string lowerAscii(std::string s) {
    // tolower takes values in the unsigned char range, and a plain char holding a UTF-8 byte may
    // be negative.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::optional<PictureFormat> pictureFormatOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.bmp/scan" has no extension, while
    // "/a/scan.JPG" yields "jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    const std::string ext = lowerAscii(path.substr(dot + 1));
    for (const Extension& e : kExtensions)
        if (e.ext == ext) return e.format;
    return {};
}

const std::string& openPictureFilter() {
    static const std::string filter =
        "Все (*.bmp;*.jpg;*.jpeg;*.ico;*.emf;*.wmf)|*.bmp;*.jpg;*.jpeg;*.ico;*.emf;*.wmf"
        "|Рисунки Bitmap (*.bmp)|*.bmp"
        "|Рисунки JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg"
        "|Значки (*.ico)|*.ico"
        "|Метафайлы (*.emf;*.wmf)|*.emf;*.wmf";
    return filter;
}

Picture decodePicture(const std::string& bytes, PictureFormat format, PictureCodecs& codecs) {
    switch (format) {
        case PictureFormat::Jpeg:
            return decodeJpeg(bytes);
        case PictureFormat::Bitmap:
            return codecs.decodeRaster(bytes, RasterFormat::Bitmap);
        case PictureFormat::Icon:
            return codecs.decodeRaster(bytes, RasterFormat::Icon);
        case PictureFormat::Metafile:
            return codecs.renderSvg(wmfToSvg(bytes));
        case PictureFormat::EnhancedMetafile:
            return codecs.renderSvg(emfToSvg(bytes));
    }
    // Reached only by a value outside the enumerators, since each case returns.
    throw PictureError("неизвестный формат рисунка");
}

Picture loadPictureFile(const std::string& path, PictureCodecs& codecs) {
    const std::string where = "Не удалось открыть рисунок \"" + absolutePath(path) + "\": ";
    const auto format = pictureFormatOf(path);
    // Thrown outside the try block, so the path prefix is not added a second time.
    if (!format) throw PictureError(where + "неизвестное расширение файла");
    try {
        Picture picture = decodePicture(readWholeFile(path), *format, codecs);
        // Thrown inside the try block so that the handler below puts the path in front.
        if (picture.empty()) throw PictureError("рисунок пуст");
        return picture;
    } catch (const AppError& e) {
        throw PictureError(where + e.what());
    } catch (const std::bad_alloc&) {
        throw PictureError(where + "не хватает памяти");
    }
}

}  // namespace zeadc

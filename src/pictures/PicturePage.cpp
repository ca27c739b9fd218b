/*
 * Places a picture, a caption and a date line on one page by the printer's page width, then draws
 * them as a single document. The layout is computed before the document is begun, so a picture
 * without a size throws while there is nothing to abort.
 */
#include "pictures/PicturePage.h"

#include <stdexcept>

#include "platform/Conversions.h"

namespace zeadc {

PicturePageLayout layOutPicturePage(int pageWidth, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        throw std::invalid_argument("a picture to print has a size");
    // Extended precision and round-half-even, as the rest of the program's arithmetic.
    const long double scaled = static_cast<long double>(pageWidth) / pictureWidth * pictureHeight;
    // A 640 by 480 picture on a page 2000 wide gives 1500, so the caption starts at 1500 and the
    // date at 1600; 2.5 would round to 2.
    const int h = static_cast<int>(roundHalfEven(scaled));
    PicturePageLayout page;
    page.picture = Rect{0, 0, pageWidth, h};
    page.captionTop = h;
    page.dateTop = h + kDateLineGap;
    return page;
}

std::string printDateLine(const DateTime& now) {
    return "Дата печати " + formatDateTime("dd.mm.yy", now) + "  Время печати " +
           formatDateTime("hh:nn:ss", now);
}

void printPicturePage(Printer& printer, const Picture& picture, const std::string& caption,
                      const DateTime& now) {
    const PicturePageLayout page =
        layOutPicturePage(printer.pageWidth(), picture.width, picture.height);
    printer.beginDoc();
    try {
        printer.stretchDraw(page.picture, picture);
        printer.textOut(0, page.captionTop, caption);
        printer.textOut(0, page.dateTop, printDateLine(now));
    } catch (...) {
        // Covers the drawing calls only: endDoc stays outside the try block.
        printer.abortDoc();
        throw;
    }
    printer.endDoc();
}

}  // namespace zeadc

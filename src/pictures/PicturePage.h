#pragma once

// The one printed page of both print commands: the picture across the printable width,
// proportions kept, then a caption line under it and the date line 100 units lower.

#include <string>

#include "platform/Clock.h"
#include "platform/Picture.h"
#include "platform/Printer.h"

namespace zeadc {

inline constexpr const char* kScreenPrintCaption = "Распечатано с экрана программы ЗЕ-VED1";
inline constexpr const char* kFilePrintCaption = "Распечатано из файла ";
inline constexpr int kDateLineGap = 100;

struct PicturePageLayout {
    Rect picture;  // (0, 0) to (page width, H)
    int captionTop = 0;
    int dateTop = 0;
};

// H = page width ÷ picture width × picture height, rounded half to even.
PicturePageLayout layOutPicturePage(int pageWidth, int pictureWidth, int pictureHeight);

// "Дата печати dd.mm.yy  Время печати hh:mm:ss".
std::string printDateLine(const DateTime& now);

// Prints one document of one page on a printer whose dialog the operator confirmed. A
// failure while drawing drops the document and is raised again.
void printPicturePage(Printer& printer, const Picture& picture, const std::string& caption,
                      const DateTime& now);

}  // namespace zeadc

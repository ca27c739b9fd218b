#pragma once

// The main window's picture commands: save the chart as a bitmap, print it, and open
// the picture view window.

#include <functional>
#include <string>

#include "pictures/ChartSnapshot.h"
#include "platform/Clock.h"
#include "platform/Picture.h"
#include "platform/PictureDialogs.h"
#include "platform/Printer.h"

namespace zeadc {

class TForm4;

inline constexpr const char* kScreenPrintFile = "tmp.bmp";
inline constexpr const char* kSaveFilter = "Bitmaps (*.bmp)|*.bmp";
inline constexpr const char* kSaveTitle = "Сохранить график";

class ChartPictures {
  public:
    struct Services {
        const PixelSource& chart;
        PictureDialogs& dialogs;
        Printer& printer;
        const Clock& clock;
        // The main window's outer size and its chart panel's size, as they are now.
        std::function<ChartWindow()> window;
    };
    ChartPictures(const Services& services, TForm4& view);

    void N5Click();  // Сохранить
    void N9Click();  // Печать
    void N8Click();  // Просмотр

  private:
    Services services_;
    TForm4& view_;
};

}  // namespace zeadc

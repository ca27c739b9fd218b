#pragma once

// The picture view window: shows one picture file at its own size and prints it, and
// holds the chart snapshot of a screen print.

#include <memory>
#include <string>

#include "pictures/ChartPictures.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/PictureDialogs.h"
#include "platform/PictureServices.h"
#include "platform/Printer.h"
#include "window/Window.h"

namespace zeadc {

inline constexpr const char* kViewCaption = "Просмотр";

class TForm4 : public FormWindow {
  public:
    static constexpr int kLeft = 0;
    static constexpr int kTop = 77;

    explicit TForm4(WindowContext& ctx);

    // Window. The view window also carries the main window's picture commands.
    void wire() override;
    void create(const SettingsRecord*) override { FormCreate(); }
    void declare(Declarations& d) override;
    void colourUses(ColourUses&) override {}

    // Hidden, at its place under the main window's tool bar.
    void FormCreate();
    // Prints the viewed picture with the name of the file it came from.
    void Button1Click();
    // The open step: hides, asks for a file, shows it. A file that cannot be shown is
    // reported and the window keeps its picture, its file name and stays hidden.
    void Button2Click();

    // Puts a picture into Image1; the control and the window take its size.
    void setPicture(Picture picture);
    // Loads a picture file into Image1; throws PictureError naming the file.
    void loadPicture(const std::string& path);
    // The file last chosen in the open dialog and shown ("" before the first).
    const std::string& FileName() const { return fileName_; }

    Image Image1{"Image1"};
    Button Button1{"Button1", "Печать"};
    Button Button2{"Button2"};

  private:
    void fitToPicture();

    WindowContext& ctx_;
    PictureServices& pictures_;
    std::string fileName_;
    // Made in wire(), once the main window can be looked up.
    std::unique_ptr<ChartPictures> commands_;
};

}  // namespace zeadc

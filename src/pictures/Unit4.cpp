/*
 * Shows one decoded picture in a window that wraps it, prints that picture, and offers the three
 * picture commands of the measurement menu. Pictures enter through setPicture(), which stores them
 * in Image1 and then resizes the window; files come to it through loadPicture(). The commands go
 * to an object that wire() makes, so wire() has to run before a command does. Image1 and fileName_
 * are what the open step leaves behind for printing.
 */
#include "pictures/Unit4.h"

#include <algorithm>

#include "pictures/PictureFile.h"
#include "pictures/PicturePage.h"
#include "window/MainWindow.h"

namespace zeadc {

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
}  // namespace

TForm4::TForm4(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form4", kViewCaption), ctx_(ctx), pictures_(ctx.services.pictures) {
    setColor(clGray);
    setStayOnTop(true);
    setBorderStyle(BorderStyle::Single);
    add(Image1, nullptr, 0, 0, kButtonWidth, kButtonHeight);
    add(Button1, nullptr, 0, 0, kButtonWidth, kButtonHeight);
    add(Button2, nullptr, kButtonWidth, 0, kButtonWidth, kButtonHeight);
    // Button::click() tests enabled but not visible, so code can still run the open step through
    // this hidden button.
    Button2.setVisible(false);
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    fitToPicture();
}

void TForm4::wire() {
    auto& main = ctx_.windows.get<MainWindow>();
    // The panel's size is read when the function is called, so later resizing counts. The function
    // holds a reference to the main window and must not be called after that window is gone.
    const ChartPictures::Services services{
        pictures_.chart, pictures_.dialogs, pictures_.printer, ctx_.services.clock,
        [&main] { return chartWindowAround(main.chartPanelWidth(), main.chartPanelHeight()); }};
    commands_ = std::make_unique<ChartPictures>(services, *this);
}

void TForm4::declare(Declarations& d) {
    d.command({.name = "N5Click",
               .menu = "Измерения",
               .menuItem = "Сохранить",
               .toolHint = "Сохранить график в файл",
               .glyph = "Save",
               .run = [this] { commands_->N5Click(); }});
    d.command({.name = "N8Click",
               .menu = "Измерения",
               .menuItem = "Просмотр",
               .toolHint = "Просмотр из файла",
               .glyph = "View",
               .run = [this] { commands_->N8Click(); }});
    d.command({.name = "N9Click",
               .menu = "Измерения",
               .menuItem = "Печать",
               .toolHint = "Печать с экрана",
               .glyph = "Print",
               .run = [this] { commands_->N9Click(); }});
}

void TForm4::FormCreate() {
    hide();
    setPosition(kLeft, kTop);
}

void TForm4::fitToPicture() {
    // Before the first picture the empty control has the print button's size.
    const auto& p = Image1.picture();
    // A 40 by 10 picture gives a 40 by 10 control in a 75 by 25 window, since the window never
    // gets smaller than the print button.
    const int w = p ? p->width : kButtonWidth;
    const int h = p ? p->height : kButtonHeight;
    Image1.setBounds(0, 0, w, h);
    // The window wraps its content: the picture and the print button over its corner.
    const int cw = std::max(w, kButtonWidth);
    const int ch = std::max(h, kButtonHeight);
    setSize(cw, ch);
    setClientSize(cw, ch);
}

void TForm4::setPicture(Picture picture) {
    Image1.setPicture(std::make_shared<const Picture>(std::move(picture)));
    fitToPicture();
}

void TForm4::loadPicture(const std::string& path) {
    // If loading throws, setPicture() is not reached and Image1 keeps what it had.
    setPicture(loadPictureFile(path, pictures_.codecs));
}

void TForm4::Button2Click() {
    Image1.setVisible(false);
    hide();
    const auto chosen = pictures_.dialogs.openPicture(openPictureFilter());
    if (!chosen) return;
    // Decoded before anything is shown: a file that is not a picture changes nothing.
    loadPicture(*chosen);
    // Set only after the load succeeded, so a failed file leaves the old name with the old
    // picture. A cancelled dialog has already returned, with the window hidden.
    fileName_ = *chosen;
    show();
    Image1.setVisible(true);
}

void TForm4::Button1Click() {
    // This copy of the shared pointer keeps the picture alive until printing ends, even if Image1
    // is given another one while the dialog is open.
    const auto picture = Image1.picture();
    if (!picture) return;
    if (!pictures_.printer.printDialog()) return;
    printPicturePage(pictures_.printer, *picture, kFilePrintCaption + fileName_,
                     ctx_.services.clock.now());
}

}  // namespace zeadc

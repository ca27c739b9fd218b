#include "pictures/Unit4.h"

#include <algorithm>

#include "pictures/PictureFile.h"
#include "pictures/PicturePage.h"

namespace zeadc {

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
}  // namespace

TForm4::TForm4(const Services& services) : Form("Form4", kViewCaption), services_(services) {
    setColor(clGray);
    setStayOnTop(true);
    setBorderStyle(BorderStyle::Single);
    add(Image1, nullptr, 0, 0, kButtonWidth, kButtonHeight);
    add(Button1, nullptr, 0, 0, kButtonWidth, kButtonHeight);
    add(Button2, nullptr, 0, 0, kButtonWidth, kButtonHeight);
    Button2.setVisible(false);
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    fitToPicture();
}

void TForm4::FormCreate() {
    hide();
    setPosition(kLeft, kTop);
}

void TForm4::fitToPicture() {
    const auto& p = Image1.picture();
    const int w = p ? p->width : 0;
    const int h = p ? p->height : 0;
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
    setPicture(loadPictureFile(path, services_.codecs));
}

void TForm4::Button2Click() {
    Image1.setVisible(false);
    hide();
    const auto chosen = services_.dialogs.openPicture(openPictureFilter());
    if (!chosen) return;
    // Decoded before anything is shown: a file that is not a picture changes nothing.
    loadPicture(*chosen);
    fileName_ = *chosen;
    show();
    Image1.setVisible(true);
}

void TForm4::Button1Click() {
    const auto picture = Image1.picture();
    if (!picture) return;
    if (!services_.printer.printDialog()) return;
    printPicturePage(services_.printer, *picture, kFilePrintCaption + fileName_,
                     services_.clock.now());
}

}  // namespace zeadc

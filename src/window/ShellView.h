#pragma once

// What the main window needs of the front end beyond its form model.

#include <string>
#include <utility>

namespace zeadc {

// The mouse messages of a click on the tray icon, numbered as Windows' tray callback
// numbers them.
inline constexpr int kTrayLeftButtonUp = 514;
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightButtonUp = 517;

class ShellView {
  public:
    virtual ~ShellView() = default;
    // The tray icon: add with the caption as tip, or remove. False when the desktop has no tray.
    virtual bool showTrayIcon(bool on) = 0;
    virtual void popupTrayMenu(int x, int y) = 0;
    virtual void bringToFront() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // Opens the help page; throws AppError when it cannot.
    virtual void openHelp(const std::string& path) = 0;
    // Ends the program (the main window closes).
    virtual void quit() = 0;
    // Cursor position on the screen.
    virtual std::pair<int, int> cursorPos() const = 0;
};

}  // namespace zeadc

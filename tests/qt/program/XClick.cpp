// Clicks the left button at a point of a window by sending the window the press and the
// release, without the input extension: under weston's headless backend XWayland has no
// pointer to move. Usage: zeadc-xclick WINDOW_ID X Y (X, Y within the window)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

void send(Display* display, Window window, int type, int x, int y) {
    const Window root = DefaultRootWindow(display);
    int rootX = 0, rootY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, root, x, y, &rootX, &rootY, &child);
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = root;
    event.xbutton.subwindow = None;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zeadc-xclick WINDOW_ID X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zeadc-xclick: no display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    send(display, window, ButtonPress, x, y);
    send(display, window, ButtonRelease, x, y);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}

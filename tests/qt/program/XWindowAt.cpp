// Prints the top-level window that shows at a point of the screen, as the operator sees it:
// the client window inside the window manager's frame that is topmost there (the frame's
// own client, found by its WM_STATE), or the top window itself without a window manager.
// Usage: zeadc-xwindowat X Y
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool hasWmState(Display* display, Window w, Atom wmState) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, w, wmState, 0, 0, False, AnyPropertyType, &type,
                                          &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
}

// The first window at or below `w` that a window manager manages.
Window clientIn(Display* display, Window w, Atom wmState) {
    if (hasWmState(display, w, wmState)) return w;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned int i = count; i-- > 0 && found == None;)
        found = clientIn(display, children[i], wmState);
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zeadc-xwindowat X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zeadc-xwindowat: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    Window top = None;
    int cx = 0, cy = 0;
    XTranslateCoordinates(display, root, root, x, y, &cx, &cy, &top);
    Window shown = top;
    if (top != None) {
        const Window client = clientIn(display, top, XInternAtom(display, "WM_STATE", False));
        if (client != None) shown = client;
    }
    std::printf("%lu\n", static_cast<unsigned long>(shown));
    XCloseDisplay(display);
    return 0;
}

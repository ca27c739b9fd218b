#include "platform/Color.h"

namespace zeadc {

Color resolveColor(Color c) {
    if ((c & 0xFF000000u) != 0xFF000000u) return c & 0x00FFFFFFu;
    switch (c & 0xFF) {
        case 5:  // window background
            return clWhite;
        case 8:  // window text
            return clBlack;
        case 15:  // button face
            return rgb(212, 208, 200);
        case 26:  // hot-tracked item
            return rgb(0, 102, 204);
        default:
            return clGray;
    }
}

}  // namespace zeadc

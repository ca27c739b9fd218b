/*
 * Converts fonts and colours between the window models' types and Qt's. The way back is not exact:
 * a colour returns as plain RGB and a font without its pixel height.
 */
#include "qt/QtFonts.h"

namespace zeadc {

QColor toQColor(Color c) {
    const Color rgbValue = resolveColor(c);
    return QColor(redOf(rgbValue), greenOf(rgbValue), blueOf(rgbValue));
}

Color fromQColor(const QColor& c) {
    return rgb(c.red(), c.green(), c.blue());
}

QFont toQFont(const Font& f) {
    QFont q(QString::fromStdString(f.name));
    if (f.name == "MS Sans Serif")
        q.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"});
    if (f.name == "Courier New")
        q.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
    // A positive pixel height wins over the point size; with neither positive, 8 points is used.
    if (f.pixelHeight > 0)
        q.setPixelSize(f.pixelHeight);
    else
        q.setPointSize(f.size > 0 ? f.size : 8);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

Font fromQFont(const QFont& q, Color color) {
    Font f;
    f.name = q.family().toStdString();
    // pointSize() is -1 for a font sized in pixels.
    f.size = q.pointSize() > 0 ? q.pointSize() : 8;
    f.pixelHeight = 0;
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeOut = q.strikeOut();
    f.color = color;
    return f;
}

}  // namespace zeadc

#include "qt/QtColourPicker.h"

#include <QApplication>
#include <QColorDialog>

namespace zeadc {

std::optional<Color> QtColourPicker::pick(Color initial) {
    const Color start = resolveColor(initial);
    // Parented to the active window, so a stay-on-top window cannot hide the dialog.
    const QColor chosen =
        QColorDialog::getColor(QColor(redOf(start), greenOf(start), blueOf(start)),
                               QApplication::activeWindow(), QStringLiteral("Цвет"));
    if (!chosen.isValid()) return std::nullopt;
    return rgb(chosen.red(), chosen.green(), chosen.blue());
}

}  // namespace zeadc

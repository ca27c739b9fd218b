/*
 * Runs one modal dialog made of an embedded Qt font pane, a colour list and an OK/Cancel row, then
 * reads the answer back from the widgets. The starting font goes into the pane through toQFont(),
 * and fromQFont() joins the pane's font with the colour stored as data on the selected list entry.
 * Rejecting, from the buttons or from within the pane, returns nullopt, so the caller has no new
 * font to apply.
 */
#include "qt/QtFontChooser.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "qt/QtFonts.h"

namespace zeadc {

namespace {

struct NamedColour {
    const char* name;
    Color color;
};

constexpr NamedColour kColours[] = {
    {"Черный", rgb(0, 0, 0)},
    {"Бордовый", rgb(128, 0, 0)},
    {"Зеленый", rgb(0, 128, 0)},
    {"Оливковый", rgb(128, 128, 0)},
    {"Темно-синий", rgb(0, 0, 128)},
    {"Фиолетовый", rgb(128, 0, 128)},
    {"Сине-зеленый", rgb(0, 128, 128)},
    {"Серый", rgb(128, 128, 128)},
    {"Серебристый", rgb(192, 192, 192)},
    {"Красный", rgb(255, 0, 0)},
    {"Лайм", rgb(0, 255, 0)},
    {"Желтый", rgb(255, 255, 0)},
    {"Синий", rgb(0, 0, 255)},
    {"Фуксия", rgb(255, 0, 255)},
    {"Голубой", rgb(0, 255, 255)},
    {"Белый", rgb(255, 255, 255)},
};

QIcon swatch(Color c) {
    QPixmap p(16, 12);
    p.fill(toQColor(c));
    return QIcon(p);
}

}  // namespace

std::optional<Font> QtFontChooser::chooseFont(const Font& initial) {
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8("Шрифт"));
    auto* layout = new QVBoxLayout(&dialog);

    // Qt's own dialog, embedded, gives face, style and size.
    auto* fonts = new QFontDialog(&dialog);
    // A QFontDialog is a window of its own even when it has a parent; the Widget flag turns it
    // into a plain child that the layout can hold.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(toQFont(initial));
    layout->addWidget(fonts);
    // The embedded pane is a dialog of its own and takes Escape and Enter for itself:
    // whatever ends it ends the whole dialog, not the pane alone.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    QObject::connect(fonts, &QDialog::accepted, &dialog, &QDialog::accept);

    auto* colourRow = new QHBoxLayout;
    auto* colourLabel = new QLabel(QString::fromUtf8("Цвет:"), &dialog);
    auto* colours = new QComboBox(&dialog);
    colourLabel->setBuddy(colours);
    const Color start = resolveColor(initial.color);
    int current = -1;
    for (const NamedColour& c : kColours) {
        // count() is read before addItem(), so it is the index this entry is about to get: for
        // rgb(128, 0, 0) one item is already in the list and current becomes 1.
        if (c.color == start) current = colours->count();
        colours->addItem(swatch(c.color), QString::fromUtf8(c.name), QVariant::fromValue(c.color));
    }
    if (current < 0) {
        // A colour outside the sixteen stays selectable as it is.
        current = colours->count();
        colours->addItem(swatch(start), QString::fromUtf8("Другой"), QVariant::fromValue(start));
    }
    colours->setCurrentIndex(current);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colours, 1);
    layout->addLayout(colourRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The pane and the list belong to dialog, which lives until this function returns, so their
    // state can still be read after exec() has ended.
    return fromQFont(fonts->currentFont(), colours->currentData().value<Color>());
}

}  // namespace zeadc

#include "settings/Unit3.h"

#include "core/TickSteps.h"
#include "platform/Services.h"
#include "window/ColourPush.h"

namespace zeadc {

namespace {

const Font kSmallFont{"MS Sans Serif", 0, 13, false};
const Font kBoldFont{"MS Sans Serif", 0, 13, true};

}  // namespace

std::string channelCaption(int channel) {
    return std::to_string(channel) + "-й канал";
}

TForm3::TForm3(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form3", "Выбор входов и каналов"),
      CheckBoxes(numberedControlsCaptioned<CheckBox, kChannels>(
          1, 1, "CheckBox", [](int c) { return std::to_string(c) + "-й вход"; })),
      GroupBoxes(numberedControls<GroupBox, kChannels>(1, 1, "GroupBox")),
      RadioButtons(numberedControls<RadioButton, kRows * kColumns>(1, 1, "RadioButton")),
      Labels(numberedControlsCaptioned<Label, kChannels>(1, 1, "Label", channelCaption)),
      ctx_(ctx) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    for (CheckBox& box : CheckBoxes) box.setChecked(true);
    for (int row = 1; row <= kRows; ++row) {
        auto& group = rowGroups_[static_cast<std::size_t>(row - 1)];
        for (int column = 1; column <= kColumns; ++column) group.push_back(&matrix(row, column));
        for (RadioButton* button : group) button->setGroup(&group);
        // The design state, before the handlers exist: no tones at creation.
        matrix(row, row).setChecked(true);
        for (int column = 1; column <= kColumns; ++column)
            matrix(row, column).onClick = [this, row, column] { RadioButtonClick(row, column); };
    }
    Button1.onClick = [this] { Button1Click(); };
    onClose = [this] { hide(); };
}

// The tops are tables because the step is not quite even: rows are 29 apart, but the fourth label
// stands at 96, not 97.
void TForm3::layOut() {
    static constexpr int kBoxTop[] = {10, 39, 68, 97, 126};
    static constexpr int kGroupTop[] = {2, 31, 60, 89, 118};
    static constexpr int kLabelTop[] = {10, 39, 68, 96, 126};
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // Qt's check mark is wider than the original's: the caption needs the room up to
        // the matrix.
        add(CheckBoxes[i], nullptr, 4, kBoxTop[r], 76, 17).setFont(kSmallFont);
        add(GroupBoxes[i], nullptr, 80, kGroupTop[r], 89, 29);
        // The fifth button ends at 5 + 16 * 4 + 16 = 85, inside the 89 wide box.
        for (int c = 0; c < kColumns; ++c)
            // 16 wide: the buttons stand 16 apart and must not overlap.
            add(matrix(r + 1, c + 1), &GroupBoxes[i], 5 + 16 * c, 8, 16, 17);
        add(Labels[i], nullptr, 176, kLabelTop[r], 71, 16).setFont(kBoldFont);
    }
    add(Button1, nullptr, 80, 152, 89, 25);
}

void TForm3::FormCreate() {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(ctx_.state, *this);
}

void TForm3::declare(Declarations& d) {
    d.command({.name = "N13Click",
               .menu = "Настройка",
               .menuItem = "Входы",
               .toolHint = "Настройка входов",
               .glyph = "Inputs",
               .run = [this] { show(); }});
}

void TForm3::colourUses(ColourUses& uses) {
    // The colour goes by row: a label keeps the colour of its row's channel whatever channel name
    // a click has written into it.
    for (int r = 1; r <= kRows; ++r)
        uses.push_back(channelFont(r, Labels[static_cast<std::size_t>(r - 1)]));
    uses.push_back(backOfWindow());
}

int TForm3::selectedColumn(int row) {
    for (int column = 1; column <= kColumns; ++column)
        if (matrix(row, column).checked()) return column;
    return 0;
}

void TForm3::RadioButtonClick(int row, int column) {
    Labels[static_cast<std::size_t>(row - 1)].setCaption(channelCaption(column));
    // The draw is kept in ClickTone even when it is too low to sound.
    ClickTone = random_.next(kToneRange);
    // The speaker call refuses pitches below its lowest, silently.
    if (ClickTone >= kLowestTone) ctx_.services.speaker.beep(static_cast<int>(ClickTone), kToneMs);
    // Any other row holding this column moves one on; selecting it runs this handler for
    // that row at once, before the next row is looked at.
    const int next = column % kColumns + 1;
    // Column 5 wraps to 1, as 5 % 5 + 1 = 1. From the starting diagonal, choosing column 2 in row
    // 1 pushes row 2 to 3, row 3 to 4, row 4 to 5 and row 5 to 1. Column 1 was freed by the click,
    // so the chain stops there, with the rows again holding five different columns.
    for (int other = 1; other <= kRows; ++other) {
        if (other == row) continue;
        if (matrix(other, column).checked()) matrix(other, next).setChecked(true);
    }
}

}  // namespace zeadc

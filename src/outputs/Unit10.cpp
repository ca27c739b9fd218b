/*
 * Switches six outputs on and off by comparing each one's source with its two levels. On each
 * alarm tick proverka runs decide and showState for every output, then passes the results to the
 * journal, the main window's status bar and the converter link. The decision lives in
 * st_.OutputOn, which also carries the previous state that the hysteresis needs, and outputSource_
 * keeps the value each decision was made on. wire() must have run before proverka or Button2Click,
 * as both use windows it looks up.
 */
#include "outputs/Unit10.h"

#include <cmath>
#include <limits>

#include "core/TickSteps.h"
#include "device/DeviceLink.h"
#include "formula/UnitFX.h"
#include "journal/EventJournal.h"
#include "platform/Conversions.h"
#include "platform/Services.h"
#include "settings/SettingsRecord.h"
#include "window/ColourPush.h"
#include "window/MainWindow.h"

namespace zeadc {

namespace {

constexpr int kStatusBarHeight = 19;
constexpr int kColumnLeft = 72;
constexpr int kColumnStep = 60;
constexpr int kColumnWidth = 56;

// Each box is built in place in the array, with names counted from 1: box(0) is ComboBox1.
std::array<ComboBox, kOutputs> sourceBoxes() {
    auto box = [](int i) { return ComboBox{"ComboBox" + std::to_string(i + 1)}; };
    return {box(0), box(1), box(2), box(3), box(4), box(5)};
}

std::array<Label, kOutputs> columnLabels() {
    auto label = [](int i) {
        return Label{"Label" + std::to_string(i + 1), "Вых. " + std::to_string(i + 1)};
    };
    return {label(0), label(1), label(2), label(3), label(4), label(5)};
}

}  // namespace

TForm10::TForm10(WindowContext& ctx)
    : FormWindow(ctx.windows, "Form10", "Управление выходами"),
      ColumnLabel(columnLabels()),
      SourceBox(sourceBoxes()),
      OnEdit(numberedControls<Edit, kOutputs>(1, 2, "Edit")),
      OffEdit(numberedControls<Edit, kOutputs>(2, 2, "Edit", "0")),
      StateLabel(numberedControls<Label, kOutputs>(11, 1, "Label", "    ")),
      ctx_(ctx),
      st_(ctx.state) {
    setBorderStyle(BorderStyle::Single);
    setFixedSize(kWidth, kHeight);
    layOut();
    for (ComboBox& box : SourceBox) {
        // The text first: with no items yet it selects nothing, and the list shows "0".
        box.setText("0");
        box.setItems({"0", "1", "2", "3", "4", "5", "F1", "F2", "F3", "F4", "F5"});
    }
    // Opaque, so that the on or off colour set by showState is seen behind the caption.
    for (Label& state : StateLabel) state.setTransparent(false);
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    onClose = [this] { hide(); };
}

void TForm10::layOut() {
    add(StatusBar1, nullptr, 0, 0, kWidth, kStatusBarHeight).setAlign(Align::Bottom);
    StatusBar1.setPanelWidths({70, 70, 70, 70, 70, 50});
    add(Label7, nullptr, 6, 30, 64, 13);
    add(Label8, nullptr, 6, 56, 64, 13);
    add(Label9, nullptr, 6, 82, 64, 13);
    add(Label10, nullptr, 6, 108, 64, 13);
    for (std::size_t k = 0; k < kOutputs; ++k) {
        // The last column, k = 5, starts at 72 + 5 * 60 = 372 and ends at 428, inside the window's
        // 440.
        const int left = kColumnLeft + kColumnStep * static_cast<int>(k);
        add(ColumnLabel[k], nullptr, left + 8, 8, kColumnWidth - 8, 13);
        add(SourceBox[k], nullptr, left, 26, kColumnWidth, 21);
        add(OnEdit[k], nullptr, left, 52, kColumnWidth, 21);
        add(OffEdit[k], nullptr, left, 78, kColumnWidth, 21);
        add(StateLabel[k], nullptr, left + 8, 106, 40, 17);
    }
    add(Button1, nullptr, 120, 136, 75, 25);
    add(Button2, nullptr, 245, 136, 75, 25);
}

void TForm10::wire() {
    main_ = ctx_.windows.get<MainWindow>();
    formulas_ = ctx_.windows.get<TFormFX>();
    resultsShown_ = formulas_->subscribeResults([this] { showFormulaResults(); });
}

void TForm10::declare(Declarations& d) {
    d.tickStep("alarmTick.outputs", [this] { proverka(); });
    d.command({.name = "N37Click",
               .menu = "Настройка",
               .menuItem = "Выходы",
               .toolHint = "Настройка выходов",
               .glyph = "Outputs",
               .run = [this] { show(); }});
}

void TForm10::colourUses(ColourUses& uses) {
    uses.push_back(backOfWindow());
}

void TForm10::FormCreate(const SettingsRecord* stored) {
    const DesktopSize screen = ctx_.services.desktop.size();
    placeLowCentre(screen.width, screen.height);
    applyColours(st_, *this);
    // The full-scale text is only a starting value for the switch-on levels; a stored record,
    // loaded next, replaces it.
    for (Edit& on : OnEdit) on.setText(st_.FullScaleEdit.text());
    if (stored) zagr(*stored);
}

void TForm10::zagr(const SettingsRecord& r) {
    for (std::size_t k = 0; k < kOutputs; ++k) {
        OnEdit[k].setText(floatToStr(r.OnLevel[k]));
        OffEdit[k].setText(floatToStr(r.OffLevel[k]));
        const std::int32_t choice = r.SourceChoice[k];
        // A stored choice outside 0..10 selects nothing (-1), which decide does not treat as
        // source 0.
        SourceBox[k].setItemIndex(choice >= 0 && choice < kSources ? choice : -1);
    }
}

// Text that does not parse as a number is stored as the default level, 10 for on and 0 for off. A
// choice of -1 is stored as it is, and zagr turns it back into no selection.
void TForm10::save(SettingsRecord& r) const {
    for (std::size_t k = 0; k < kOutputs; ++k) {
        r.OnLevel[k] = strToDoubleDef(OnEdit[k].text(), kDefaultOnLevel);
        r.OffLevel[k] = strToDoubleDef(OffEdit[k].text(), kDefaultOffLevel);
        r.SourceChoice[k] = SourceBox[k].itemIndex();
    }
}

void TForm10::Button2Click() {
    formulas_->show();
}

void TForm10::showFormulaResults() {
    for (std::size_t k = 0; k < kChannels; ++k)
        StatusBar1.setPanelText(k, "F" + std::to_string(k + 1) + "=" + st_.FormulaValue[k]);
}

void TForm10::decide(std::size_t k) {
    // Items 1 to 5 are channels and 6 to 10 formulas, so 7 means formula 7 - 5 = 2. With 0 or -1
    // neither branch runs and outputSource_ keeps its last value.
    const int choice = SourceBox[k].itemIndex();
    // Read as the operator sees it, then rounded to a Double as the source is kept.
    if (choice >= 1 && choice <= kChannels)
        outputSource_[k] = static_cast<double>(st_.channelVolts(choice));
    else if (choice > kChannels && choice < kSources)
        outputSource_[k] = static_cast<double>(st_.formulaResult(choice - kChannels));
    const long double on = strToFloatDef(OnEdit[k].text(), kDefaultOnLevel);
    const long double off = strToFloatDef(OffEdit[k].text(), kDefaultOffLevel);
    // Extended levels against the Double source, exactly: «0,1» against a source of 0,1
    // switches on, since 0,1 as a Double lies above 0,1 in extended precision.
    const long double x = outputSource_[k];
    // A reference to the last state, so an output that no comparison touches stays as it was. With
    // on = 10 and off = 2, a source of 11 switches on, 5 changes nothing and 1 switches off. With
    // on = 2 and off = 10 it is the reverse: 1 switches on and 11 off. A source exactly on a level
    // changes nothing, and neither do equal levels.
    std::int32_t& out = st_.OutputOn[k];
    if (on > off) {
        if (x > on) out = 1;
        if (x < off) out = 0;
    } else if (on < off) {
        if (x < on) out = 1;
        if (x > off) out = 0;
    }
    // Comes last to override the comparisons above, which still ran on the old source value.
    if (choice == 0) out = 0;
}

void TForm10::showState(std::size_t k) {
    const bool on = st_.OutputOn[k] == 1;
    StateLabel[k].setColor(on ? kOnColor : kOffColor);
    StateLabel[k].setCaption(on ? "сраб" : "откл");
}

// Hands over all six outputs, switched or not. The levels go as the text in the fields, so where
// decide fell back to a default the journal still gets what was typed.
void TForm10::noteSwitches() {
    std::array<OutputSample, kJournalOutputs> seen;
    for (std::size_t k = 0; k < kOutputs; ++k)
        seen[k] = {st_.OutputOn[k] == 1, SourceBox[k].itemIndex(), outputSource_[k],
                   OnEdit[k].text(), OffEdit[k].text()};
    ctx_.journal.outputs(seen);
}

// All six are decided before the journal and the converter link are called, so both work from one
// complete set of states from the same tick.
void TForm10::proverka() {
    for (std::size_t k = 0; k < kOutputs; ++k) {
        decide(k);
        showState(k);
    }
    noteSwitches();
    StatusBar& bar = main_->statusBar();
    // Output 1 goes to panel 2 and output 6 to panel 7; panels 0 and 1 are left alone.
    for (std::size_t k = 0; k < kOutputs; ++k)
        bar.setPanelText(k + 2,
                         std::to_string(k + 1) + (st_.OutputOn[k] == 1 ? " сраб." : " откл."));
    ctx_.link.klu4i();
}

}  // namespace zeadc

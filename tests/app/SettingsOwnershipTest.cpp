// The settings record as a whole: every field comes back after a restart, and every
// field is written by exactly one window. And the measurement state the windows share:
// every field has its owners, and no window writes one it does not own.

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/Unit1.h"
#include "formula/UnitFX.h"
#include "platform/Files.h"
#include "settings/SettingsRecord.h"
#include "window/Declarations.h"

namespace zeadc::test {
namespace {

// A value in every field, none of them a default, each one that its window shows and
// stores again unchanged.
SettingsRecord distinctiveRecord() {
    SettingsRecord r = defaultSettingsRecord();
    for (int k = 0; k < 5; ++k) {
        r.Scale[k] = {5.0 + k, 1.0 + k, 100.0 * (k + 1), -25.0 * k};
        r.UnitCode[k] = {0xEC, 0xC0, 0};  // "мА"
        r.ChannelColor[k] = static_cast<std::int32_t>(rgb(10 * k, 20, 30 + k));
        r.OffsetStep[k] = -37 + k;
        r.AlarmBandMin[k] = 1.5 + k;
        r.AlarmBandMax[k] = 9.25 + k;
        r.SpeakerOn[k] = k % 2;
        r.TonePosition[k] = 3 + k;
    }
    for (int k = 0; k < 6; ++k) {
        r.OnLevel[k] = 3.5 + k;
        r.OffLevel[k] = 1.25 + k;
        r.SourceChoice[k] = 1 + k;
    }
    r.PlotStep = 3;
    r.PollInterval = 25;
    r.GridLineCount = 8;
    r.FullScaleVolts = 12;
    r.GridColor = static_cast<std::int32_t>(rgb(200, 100, 0));
    r.BackColor = static_cast<std::int32_t>(rgb(0, 0, 40));
    r.RecordingOn = 1;
    r.DetailRateChoice = 6;
    return r;
}

class SettingsOwnership : public AppFixture {};

TEST_F(SettingsOwnership, EveryStoredFieldComesBackAfterARestart) {
    const SettingsRecord stored = distinctiveRecord();
    writeSettingsFile(kSettingsFileName, stored);
    {
        Project1& p = start();
        run([&] { p.sohr(); });
    }
    EXPECT_EQ(decodeSettings(readWholeFile(kSettingsFileName)), stored);
    // And through a second run, as the operator's next day would.
    Project1& p = start();
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_EQ(decodeSettings(readWholeFile(kSettingsFileName)), stored);
    EXPECT_TRUE(boxView.texts.empty());
}

TEST_F(SettingsOwnership, EachFieldIsWrittenByExactlyOneWindow) {
    Project1& p = start();
    // A pattern no window writes back by chance.
    const std::string pattern =
        encodeSettings(decodeSettings(std::string(kSettingsRecordSize, '\x7B')));
    std::vector<std::string> writer(kSettingsRecordSize);
    for (const Window* w : p.windows()) {
        SettingsRecord r = decodeSettings(pattern);
        w->save(r);
        const std::string bytes = encodeSettings(r);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == pattern[i]) continue;
            EXPECT_TRUE(writer[i].empty())
                << "byte " << i << " written by " << writer[i] << " and " << w->form().name();
            writer[i] = w->form().name();
        }
    }
    std::size_t written = 0;
    for (const auto& w : writer) written += w.empty() ? 0 : 1;
    // Every byte but the padding has its window.
    constexpr std::size_t kPadding = 4;
    EXPECT_EQ(written + kPadding, kSettingsRecordSize);
}

// A field of the measurement state as text, to see whether it changed.
template <typename T>
std::string shownValue(const T& value) {
    std::ostringstream out;
    out.precision(21);
    if constexpr (std::is_same_v<T, Edit>) {
        out << value.text();
    } else if constexpr (requires { value.size(); } && !std::is_same_v<T, std::string>) {
        for (const auto& element : value) out << shownValue(element) << ';';
    } else {
        out << value;
    }
    return out.str();
}

struct StateField {
    const char* name;
    // The windows that may write it (form names), and the parts beside them in words.
    std::set<std::string> owners;
    std::function<std::string(const MeasurementState&)> shown;
    std::size_t size;
};

#define ZEADC_STATE_FIELD(field, ...)                                                       \
    StateField {                                                                            \
#field, {__VA_ARGS__ },                                                             \
                 [](const MeasurementState&                                                 \
                        s) { return shownValue(s.field); }, sizeof(MeasurementState::field) \
    }

// Who writes each field: "Form1" includes its measurement tick and its chart step, "link"
// the device link that files the replies.
const std::vector<StateField>& stateFields() {
    static const std::vector<StateField> fields = {
        ZEADC_STATE_FIELD(RawCount, "Form1", "link"),
        ZEADC_STATE_FIELD(LastCount, "Form1", "link"),
        ZEADC_STATE_FIELD(PollIndex, "Form1", "link"),
        ZEADC_STATE_FIELD(OffsetStep, "Form6"),
        ZEADC_STATE_FIELD(ChannelColor, "Form1", "Form5"),
        ZEADC_STATE_FIELD(GridColor, "Form1", "Form5"),
        ZEADC_STATE_FIELD(BackColor, "Form1", "Form5"),
        ZEADC_STATE_FIELD(LineWidth, "Form5"),
        ZEADC_STATE_FIELD(AlarmTone, "Form8"),
        ZEADC_STATE_FIELD(OutputOn, "Form10"),
        ZEADC_STATE_FIELD(ReadingValue, "Form7"),
        ZEADC_STATE_FIELD(FormulaValue, "FormFX"),
        ZEADC_STATE_FIELD(FormulasChecked, "FormFX"),
        ZEADC_STATE_FIELD(PollInterval, "Form1"),
        ZEADC_STATE_FIELD(PlotStep, "Form1"),
        ZEADC_STATE_FIELD(PlotX, "Form1"),
        ZEADC_STATE_FIELD(ChannelEdit, "Form1"),
        ZEADC_STATE_FIELD(PlotStepEdit, "Form1"),
        ZEADC_STATE_FIELD(PollIntervalEdit, "Form1"),
        ZEADC_STATE_FIELD(GridLinesEdit, "Form1"),
        ZEADC_STATE_FIELD(FullScaleEdit, "Form1"),
    };
    return fields;
}

#undef ZEADC_STATE_FIELD

// A field added to the state must be given its owners here.
TEST(StateFields, EveryFieldHasItsOwners) {
    std::size_t listed = 0;
    for (const StateField& f : stateFields()) {
        listed += f.size;
        EXPECT_FALSE(f.owners.empty()) << f.name;
    }
    // The alignment padding after the 32-bit fields that precede the doubles and strings.
    constexpr std::size_t kPadding = 4;
    EXPECT_EQ(listed + kPadding, sizeof(MeasurementState));
}

class StateOwnership : public AppFixture {};

// Each window's settings and each of its tick steps, run on their own, change only fields
// the window owns.
TEST_F(StateOwnership, NoWindowWritesAFieldItDoesNotOwn) {
    Project1& p = start();
    const SettingsRecord stored = distinctiveRecord();
    // Channels above every stored on level, and a formula in the editor: the steps have
    // something to write.
    for (Edit& channel : p.state.ChannelEdit) channel.setText("9");
    p.window<TFormFX>().FormulaEdit[0].setText("v1*2");
    std::set<std::string> writers;
    for (Window* w : p.windows()) {
        std::vector<std::string> before;
        for (const StateField& f : stateFields()) before.push_back(f.shown(p.state));
        run([&] { w->load(stored); });
        const Declarations declared = Declarations::of({w});
        for (const Declarations::Step& step : declared.steps()) run(step.run);
        for (std::size_t i = 0; i < stateFields().size(); ++i) {
            const StateField& f = stateFields()[i];
            if (f.shown(p.state) == before[i]) continue;
            writers.insert(w->form().name());
            EXPECT_TRUE(f.owners.count(w->form().name()))
                << f.name << " written by " << w->form().name();
        }
    }
    // The walk reaches every window that writes the state from its settings or its steps;
    // the colours window (Form5) writes only at the operator's choice.
    EXPECT_EQ(writers,
              (std::set<std::string>{"Form1", "Form6", "Form7", "Form8", "Form10", "FormFX"}));
}

}  // namespace
}  // namespace zeadc::test

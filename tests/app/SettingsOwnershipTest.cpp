// The settings record as a whole: every field comes back after a restart, and every
// field is written by exactly one window or, while its window is not built yet, kept as
// it was read.

#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/Unit1.h"
#include "platform/Files.h"
#include "settings/SettingsRecord.h"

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

// Byte ranges of the record: [first, last).
struct Field {
    const char* name;
    std::size_t first, last;
};

// Fields whose windows are not built yet: written back as they were read.
const std::vector<Field> kKeptAsRead = {};

TEST_F(SettingsOwnership, EachFieldIsWrittenByOneWindowOrKeptAsRead) {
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
    for (std::size_t i = 0; i < kSettingsRecordSize; ++i) {
        bool kept = false;
        for (const Field& f : kKeptAsRead) kept = kept || (i >= f.first && i < f.last);
        if (kept) {
            EXPECT_TRUE(writer[i].empty()) << "byte " << i << " of a field kept as read";
        }
    }
    std::size_t written = 0;
    for (const auto& w : writer) written += w.empty() ? 0 : 1;
    std::size_t kept = 4;  // the padding
    for (const Field& f : kKeptAsRead) kept += f.last - f.first;
    // Every byte outside the kept fields has its window.
    EXPECT_EQ(written + kept, kSettingsRecordSize);
}

}  // namespace
}  // namespace zeadc::test

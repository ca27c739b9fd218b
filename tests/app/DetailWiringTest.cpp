#include <filesystem>

#include "AppFixture.h"
#include "app/Unit1.h"
#include "detail_log/DetailFile.h"
#include "detail_log/UnitDet.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "settings/SettingsRecord.h"

namespace zeadc::test {
namespace {

// The detail log inside the whole program: the switch, the rate window, the emulator,
// "Стоп" and the start-up fix-up reach the day's file.
class DetailWiring : public AppFixture {
  protected:
    std::vector<std::string> fileLines() const {
        const std::string path = detailFileName(clock.now());
        return fileExists(path) ? splitLines(readWholeFile(path)) : std::vector<std::string>{};
    }
};

TEST_F(DetailWiring, ARecordedEmulationRunAndItsEnds) {
    // A row at line 6 from a run that ended without "Стоп": start-up closes it.
    const auto header = detailHeader(clock.now());
    std::string before;
    for (const auto& l : header) before += utf8ToCp1251(l) + "\r\n";
    before += "11:00:00 | earlier\r\n" + separatorLine() + "\r\n";
    writeFileAtomic(detailFileName(clock.now()), before);

    Project1& p = start();
    ASSERT_EQ(fileLines().size(), 9u);
    EXPECT_EQ(fileLines()[6], separatorLine());

    run([&] { p.window<TForm1>().Panel4.onClick(); });
    ASSERT_TRUE(p.window<TForm1>().RecordingOn());
    run([&] { p.command("N38Click")(); });
    EXPECT_TRUE(p.window<TFormDet>().visible());
    p.window<TFormDet>().RadioButtons[2].setChecked(true);  // 10 a second
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(500);  // the alarm tick moves the detail timer to 100 ms
    EXPECT_EQ(p.window<TFormDet>().Timer1.interval(), 100);
    scheduler.advance(1000);
    run([&] { p.window<TForm1>().N3Click(); });
    // "Стоп" returns with the run and its closing separator on disk.
    const auto lines = fileLines();
    ASSERT_GE(lines.size(), 9u + 10u + 1u);
    EXPECT_EQ(lines[6], separatorLine());
    EXPECT_EQ(lines[7].substr(0, 8), "12:00:00");
    EXPECT_EQ(lines[lines.size() - 3], separatorLine());
    EXPECT_TRUE(boxView.texts.empty());

    const SettingsRecord saved = p.collectSettings();
    EXPECT_EQ(saved.DetailRateChoice, 3);
    EXPECT_EQ(saved.RecordingOn, 1);
}

}  // namespace
}  // namespace zeadc::test

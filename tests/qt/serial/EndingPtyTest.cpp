// The whole front end in a child process, measuring from the converter simulator on a
// pseudo-terminal: a termination signal that comes at the very moment the line is lost
// (the simulator ends as a logout ends both) writes the settings and ends the program,
// without a second signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "app/Unit1.h"
#include "device/Unit2.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "qt/App.h"
#include "settings/SettingsRecord.h"
#include "support/ChildProcess.h"
#include "support/QtEventLoop.h"
#include "support/SimulatorProcess.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

// The program measuring from the port, then in its event loop until it ends; tells the
// parent through `ready` once replies have come in. Stopped, it keeps the port open.
int runProgramOn(const std::string& port, bool measuring, int ready) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "zeadc";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    setDecimalSeparator(',');
    App app;
    Project1& p = app.project();
    app.dispatcher().runEvent([&] {
        p.window<TForm2>().Button1Click();  // "Опрос портов"
        p.window<TForm2>().ComboBox1.setText(port);
        p.window<TForm2>().Button2Click();  // "Включить порт"
        p.window<TForm1>().N2Click();       // "Старт"
    });
    // Replies have come in once a channel shows something else than its start value.
    const std::string before = p.state.ChannelEdit[0].text();
    if (!test::waitFor([&] { return p.state.ChannelEdit[0].text() != before; })) return 3;
    if (!measuring) app.dispatcher().runEvent([&] { p.window<TForm1>().N3Click(); });
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) return 4;
    return QApplication::exec();
}

TEST(EndingOnThePty, OneTerminationSignalAsTheLineIsLostWritesTheSettingsAndEnds) {
    // Both orders in which the program can meet them: the loss noticed by its reader first,
    // or the exit's all-off written into the line that has just gone (a program that is
    // not measuring, held still while the simulator ends and the signal comes).
    for (int round = 0; round < 4; ++round) {
        const bool measuring = round < 2;
        const bool heldStill = round % 2 == 1;
        SCOPED_TRACE(round);
        test::TempWorkDir dir;
        test::SimulatorProcess sim(ZEADC_SIM_PATH, {}, test::SimulatorProcess::Log::None);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        test::ChildProcess child([&] {
            ::close(ready[0]);
            return runProgramOn(sim.portPath(), measuring, ready[1]);
        });
        ASSERT_TRUE(child.started());
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the program did not measure";
        ::close(ready[0]);

        // Held still, the program wakes to both at once: the line gone, the signal waiting.
        if (heldStill) ::kill(child.pid(), SIGSTOP);
        sim.stop();
        ::kill(child.pid(), SIGTERM);
        if (heldStill) ::kill(child.pid(), SIGCONT);

        const std::optional<test::ChildEnd> end =
            child.waitUpTo(std::chrono::milliseconds(test::kEventWaitMs));
        if (!end) {
            child.kill();
            FAIL() << "the program stayed up after one SIGTERM";
        }
        EXPECT_EQ(*end, (test::ChildEnd{0, 0}));
        ASSERT_TRUE(fileExists(kSettingsFileName));
        EXPECT_EQ(readWholeFile(kSettingsFileName).size(), kSettingsRecordSize);
    }
}

}  // namespace
}  // namespace zeadc

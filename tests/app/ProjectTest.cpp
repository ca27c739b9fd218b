/*
 * Starts the whole program inside the test and checks how its settings file is loaded, shown,
 * saved and protected. Startup tests prepare a file, or none, then call start() and read the
 * result from the shared state and the windows. Exit tests press the main window's exit item,
 * N11Click, and look at the bytes sent, the port, the file and the quit count. The file has to be
 * in place before start(), because the settings are loaded there. Two tests that depend on file
 * rights do their work in a child process and report through its exit code.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "AppFixture.h"
#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "device/Unit2.h"
#include "platform/Files.h"
#include "settings/SettingsRecord.h"
#include "settings/Unit6.h"
#include "support/ChildProcess.h"

namespace zeadc::test {
namespace {

// In a child process: drops root's rights, for whom no file is unreadable.
bool becomeNobody() {
    // The group goes first: once the user is no longer root, the process may not change its group.
    // A process that is not root already counts as success and stays as it is. The drop cannot be
    // undone, so this belongs in a child process only.
    return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
}

class Startup : public AppFixture {};

TEST_F(Startup, WithoutSettingsFileTheDefaultsShowAndTheFirstWriteIsTheDefaultRecord) {
    Project1& p = start();
    EXPECT_EQ(p.state.PlotStepEdit.text(), "1");
    EXPECT_EQ(p.state.PollIntervalEdit.text(), "10");
    EXPECT_EQ(p.state.GridLinesEdit.text(), "10");
    EXPECT_EQ(p.state.FullScaleEdit.text(), "10");
    EXPECT_EQ(p.state.ChannelColor[1], clBlue);
    EXPECT_EQ(p.state.ChannelEdit[2].fontColor(), clRed);
    EXPECT_EQ(p.state.ChannelEdit[2].color(), clSilver);
    EXPECT_EQ(p.window<TForm1>().color(), clSilver);
    EXPECT_EQ(p.window<TForm1>().width(), 1920);
    EXPECT_EQ(p.window<TForm1>().height(), 387);
    EXPECT_TRUE(p.window<TForm1>().visible());
    EXPECT_FALSE(p.window<TForm2>().visible());
    EXPECT_EQ(p.window<TForm2>().top(), 1080 - 132 - 60);
    // Starting alone must not create the file; the explicit save below does.
    EXPECT_FALSE(fileExists(kSettingsFileName));
    // An assertion rather than an expectation, since back() on an empty list is undefined.
    ASSERT_FALSE(canvas.fills().empty());
    EXPECT_EQ(canvas.fills().back().brush, clSilver);

    // Nothing was edited, so the trip from defaults to windows and back into a record must give
    // the default record byte for byte.
    run([&] { p.sohr(); });
    EXPECT_EQ(readWholeFile(kSettingsFileName), encodeSettings(defaultSettingsRecord()));
}

TEST_F(Startup, OperatorSettingsSurviveARestart) {
    {
        // The block confines this reference to the first run; the second start() below yields a
        // new program under the same name.
        Project1& p = start();
        p.state.PlotStepEdit.typeText("3");
        p.state.PollIntervalEdit.typeText("25");
        p.state.GridLinesEdit.typeText("8");
        p.window<TForm6>().UpDowns[4].setPosition(-100);
        p.state.FullScaleEdit.typeText("12,5");  // not an integer: stored as 10
        p.state.ChannelColor[0] = rgb(1, 2, 3);
        p.window<TForm1>().Panel4Click();
        // A decimal comma is kept here: the alarm bound comes back as "1,5", while the full scale
        // above falls back to 10.
        p.window<TForm8>().MinEdit[0].typeText("1,5");
        p.window<TForm8>().ToneBar[2].setPosition(7);
        run([&] { p.window<TForm1>().N11Click(); });
        EXPECT_EQ(shell.quits, 1);
    }
    Project1& p = start();
    EXPECT_EQ(p.state.PlotStepEdit.text(), "3");
    EXPECT_EQ(p.state.PollIntervalEdit.text(), "25");
    EXPECT_EQ(p.state.GridLinesEdit.text(), "8");
    EXPECT_EQ(p.state.FullScaleEdit.text(), "10");
    EXPECT_EQ(p.state.ChannelColor[0], rgb(1, 2, 3));
    EXPECT_EQ(p.state.OffsetStep[4], -100);
    EXPECT_TRUE(p.window<TForm1>().RecordingOn());
    EXPECT_EQ(p.window<TForm8>().MinEdit[0].text(), "1,5");
    EXPECT_EQ(p.window<TForm8>().ToneBar[2].position(), 7);
}

// Later windows find what the main window loaded: their colours come from it.
TEST_F(Startup, WindowsAreCreatedAfterTheMainWindowLoadedItsSettings) {
    SettingsRecord r = defaultSettingsRecord();
    r.BackColor = static_cast<std::int32_t>(rgb(10, 20, 30));
    r.FullScaleVolts = 24;
    writeSettingsFile(kSettingsFileName, r);
    Project1& p = start();
    EXPECT_EQ(p.window<TForm2>().color(), rgb(10, 20, 30));
    EXPECT_EQ(p.window<TForm8>().color(), rgb(10, 20, 30));
    EXPECT_EQ(p.state.FullScaleEdit.text(), "24");
}

// Run in a child process that is not root, for whom a file without read rights is unreadable.
TEST_F(Startup, AnUnreadableSettingsFileIsReportedAndEveryWindowIsStillCreated) {
    writeSettingsFile(kSettingsFileName, defaultSettingsRecord());
    ::chmod(kSettingsFileName, 0);
    ::chmod(dir.path().c_str(), 0777);
    // Expectations that fail in the child would not reach the parent's test result, so the outcome
    // travels back as an exit code. Dropping root's rights here also leaves the later tests
    // unaffected.
    const ChildEnd end = runInChild([&] {
        if (!becomeNobody()) return 3;
        Project1& p = start();
        const bool created = p.window<TForm1>().visible() &&
                             p.window<TForm2>().top() == 1080 - 132 - 60 &&
                             p.window<TForm8>().MaxEdit[0].text() == "10" &&
                             p.state.ChannelEdit[0].fontColor() == clAqua;
        // The emptiness test comes first because texts[0] must not be read when no box was shown.
        const bool reported =
            !boxView.texts.empty() && boxView.texts[0].find("ZE_adc.dat") != std::string::npos;
        return created ? (reported ? 0 : 2) : 1;
    });
    // Code 3, not listed in the message, means that root's rights could not be dropped, so nothing
    // was tested.
    EXPECT_EQ(end, (ChildEnd{0, 0})) << "1: a window was not created, 2: nothing reported";
}

TEST_F(Startup, FieldsOfWindowsNotYetBuiltAreCarriedThroughASave) {
    SettingsRecord r = defaultSettingsRecord();
    r.Scale[1].UpperValue = 250;
    r.OnLevel[3] = 4.5;
    r.SourceChoice[5] = 7;
    r.DetailRateChoice = 2;
    r.UnitCode[0] = {236, 194, 0};
    writeSettingsFile(kSettingsFileName, r);
    Project1& p = start();
    // Saved straight after loading, with no edits between, so a field that a window drops or
    // resets shows up below.
    run([&] { p.sohr(); });
    const SettingsRecord saved = decodeSettings(readWholeFile(kSettingsFileName));
    EXPECT_EQ(saved.Scale[1].UpperValue, 250);
    // 4.5 is exact in binary, so comparing for equality is sound.
    EXPECT_EQ(saved.OnLevel[3], 4.5);
    EXPECT_EQ(saved.SourceChoice[5], 7);
    EXPECT_EQ(saved.DetailRateChoice, 2);
    EXPECT_EQ(saved.UnitCode[0], (std::array<std::int32_t, 3>{236, 194, 0}));
}

// Files that are short, long, random or full of extreme integers: the program starts,
// shows what the bytes say, and keeps ticking without crashing or hanging.
TEST_F(Startup, BadSettingsFilesNeitherCrashNorHang) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("short", encodeSettings(defaultSettingsRecord()).substr(0, 400));
    files.emplace_back("long", encodeSettings(defaultSettingsRecord()) + std::string(1000, 'x'));
    std::string noise(536, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    files.emplace_back("random", noise);
    // Read as signed 32-bit integers these are the largest value, the smallest, zero and -1.
    for (std::uint32_t v : {0x7FFFFFFFu, 0x80000000u, 0u, 0xFFFFFFFFu}) {
        std::string bytes(536, '\0');
        // Fills bytes 336 to 531 with 49 copies of v, lowest byte first: 0x80000000 becomes 00 00
        // 00 80. The bytes before them and the last four stay zero.
        for (std::size_t i = 336; i < 532; i += 4)
            for (int b = 0; b < 4; ++b) bytes[i + b] = static_cast<char>(v >> (8 * b));
        files.emplace_back("ints " + std::to_string(v), bytes);
    }
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        writeFileAtomic(kSettingsFileName, bytes);
        Project1& p = start();
        // The expected texts come from the decoder itself: this checks that the windows show what
        // was decoded, not that the decoding is right.
        const SettingsRecord r = decodeSettings(bytes);
        EXPECT_EQ(p.state.PlotStepEdit.text(), std::to_string(r.PlotStep));
        EXPECT_EQ(p.state.FullScaleEdit.text(), std::to_string(r.FullScaleVolts));
        run([&] { p.window<TForm1>().N23Click(); });
        scheduler.advance(3000);
        run([&] { p.window<TForm1>().N3Click(); });
        scheduler.advance(1000);
        canvas.clear();
        // Ends this program before the next file is written, so each pass loads its own bytes. The
        // reference p must not be used after this.
        project.reset();
    }
}

class Exit : public AppFixture {};

TEST_F(Exit, SwitchesOutputsOffClosesThePortWritesSettingsAndQuits) {
    Project1& p = start();
    port.open();
    // On, off and a 2 are mixed on purpose: the six letters expected below go out whatever the
    // state says about each output.
    p.state.OutputOn = {1, 1, 0, 1, 2, 1};
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_EQ(port.takeWritten(), "abcdef");
    EXPECT_FALSE(port.isOpen());
    // The exit sends the commands without touching the shared state, so the first output is still
    // marked on.
    EXPECT_EQ(p.state.OutputOn[0], 1);
    EXPECT_TRUE(fileExists(kSettingsFileName));
    EXPECT_EQ(shell.quits, 1);
    EXPECT_TRUE(boxView.texts.empty());
}

// The device went away just as the exit began: the all-off cannot reach it, and the exit
// goes on to its end all the same (the line reports the loss by itself).
TEST_F(Exit, ALineLostDuringTheAllOffStillEndsTheProgram) {
    Project1& p = start();
    port.open();
    port.loseLineOnWrite = true;
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_FALSE(port.isOpen());
    // The settings are saved before the outputs are switched off, so losing the line does not cost
    // them.
    EXPECT_TRUE(fileExists(kSettingsFileName));
    EXPECT_EQ(shell.quits, 1);
    EXPECT_TRUE(boxView.texts.empty());
}

TEST_F(Exit, WithThePortClosedWritesSettingsAndSendsNothing) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_TRUE(fileExists(kSettingsFileName));
    EXPECT_EQ(shell.quits, 1);
}

// The settings are written first: when they cannot be, the program goes on exactly as it
// was, the port open, measuring, the outputs as they were.
TEST_F(Exit, AFailedSettingsWriteIsReportedAndTheProgramGoesOnMeasuring) {
    Project1& p = start();
    port.open();
    run([&] { p.window<TForm1>().N2Click(); });
    ASSERT_TRUE(p.window<TForm1>().Timer1.enabled());
    // Discards what starting the measurement sent, so the check after the exit sees only the bytes
    // of the exit.
    port.takeWritten();
    // A directory under the file's name blocks the write by its kind and not by rights, so this
    // works for root too and needs no child process.
    std::filesystem::create_directory(kSettingsFileName);  // the file cannot be replaced
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_EQ(port.takeWritten(), "") << "no all-off sent";
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(shell.quits, 0);
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_NE(boxView.texts[0].find("ZE_adc.dat"), std::string::npos);
    // A two-byte reply to the poll. The program goes on with the next request, "2", which it would
    // not do if the failed exit had stopped the loop.
    port.arrive(std::string("\x01\xFF", 2));
    EXPECT_EQ(port.takeWritten(), "2") << "the poll loop goes on";

    std::filesystem::remove(kSettingsFileName);
    // The same program tries again: the failed exit must have left nothing behind that blocks a
    // later one.
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_EQ(port.takeWritten(), "abcdef");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(shell.quits, 1);
}

// The operator's file that could not be read at start-up is never written over unasked:
// "Отмена" keeps the program open as it was (the port open, nothing sent), "Нет" ends it
// without writing, "Да" writes.
// Run in a child process that is not root, for whom a file without read rights is unreadable.
TEST_F(Exit, AnUnreadableSettingsFileIsWrittenOverOnlyWhenTheOperatorSaysSo) {
    ::chmod(dir.path().c_str(), 0777);
    // The file is created inside the child, after the rights are dropped, so the child owns it and
    // may change its mode between the steps. The directory was opened to everyone for that reason.
    const ChildEnd end = runInChild([&] {
        if (!becomeNobody()) return 3;
        // 42 marks the operator's file; the defaults have 10, so the value tells later whether the
        // file was written over.
        SettingsRecord theirs = defaultSettingsRecord();
        theirs.FullScaleVolts = 42;
        writeSettingsFile(kSettingsFileName, theirs);
        ::chmod(kSettingsFileName, 0200);
        Project1& p = start();
        if (boxView.texts.empty() || boxView.texts[0].find("не перезапишет") == std::string::npos)
            return 4;
        port.open();
        // The answer is set before the click, because the question is asked and answered within
        // it.
        boxView.answer = Answer::Cancel;
        run([&] { p.window<TForm1>().N11Click(); });
        if (shell.quits != 0 || boxView.questions.size() != 1 || port.takeWritten() != "" ||
            !port.isOpen())
            return 5;
        // Messages and questions are counted apart; the number of messages must not grow when the
        // answer is "Нет".
        const std::size_t shown = boxView.texts.size();
        boxView.answer = Answer::No;
        run([&] { p.window<TForm1>().N11Click(); });
        if (shell.quits != 1 || boxView.texts.size() != shown || port.takeWritten() != "abcdef")
            return 6;
        ::chmod(kSettingsFileName, 0600);
        // The mode is opened for a moment so that the test can read the file, then set back to
        // write-only before the next exit.
        if (decodeSettings(readWholeFile(kSettingsFileName)).FullScaleVolts != 42) return 7;
        ::chmod(kSettingsFileName, 0200);
        boxView.answer = Answer::Yes;
        run([&] { p.window<TForm1>().N11Click(); });
        ::chmod(kSettingsFileName, 0600);
        // A quit is only counted here, so the same program can exit again and the count goes from
        // 1 to 2. The full scale is now 10, since the 42 was never loaded.
        if (shell.quits != 2 ||
            decodeSettings(readWholeFile(kSettingsFileName)).FullScaleVolts != 10)
            return 8;
        // Once written, the file is ours again: no more questions.
        run([&] { p.window<TForm1>().N11Click(); });
        // Cancel, no and yes make three questions; the fourth exit must add none.
        return boxView.questions.size() == 3 ? 0 : 9;
    });
    EXPECT_EQ(end, (ChildEnd{0, 0}))
        << "4: not told at start-up, 5: cancel went on, 6: no did not exit quietly, "
           "7: no wrote the file, 8: yes did not write, 9: asked again";
}

TEST_F(Exit, AReadOnlySettingsFileIsReportedLeftAndTheProgramStays) {
    SettingsRecord theirs = defaultSettingsRecord();
    theirs.FullScaleVolts = 42;
    // Mode 0444 still lets the file be loaded; only the save is refused. Replacing a file by
    // renaming needs rights on the directory, not on the file, so the mode alone would not stop
    // such a write.
    writeSettingsFile(kSettingsFileName, theirs);
    ::chmod(kSettingsFileName, 0444);
    Project1& p = start();
    run([&] { p.window<TForm1>().N11Click(); });
    EXPECT_EQ(shell.quits, 0);
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_NE(boxView.texts[0].find("только для чтения"), std::string::npos);
    EXPECT_EQ(decodeSettings(readWholeFile(kSettingsFileName)).FullScaleVolts, 42);
}

}  // namespace
}  // namespace zeadc::test

// The serial link as the operator meets it in the whole program: a port that goes away
// and comes back, and the port the COM-port window remembers across runs.

#include <map>

#include "AppFixture.h"
#include "app/Unit1.h"
#include "device/Unit2.h"
#include "platform/Files.h"

namespace zeadc::test {
namespace {

// Opens, pulls and brings back the fixture's port while the COM-port window works on it, and
// checks what the operator sees, what goes to the port and what is kept in the port's memory file.
// Time moves by kReconnectIntervalMs, one interval for each try to reopen. The port outlives the
// project: its errors, stable names and devices stay set through project.reset(), so a test clears
// or replaces them itself before the next step.
class Link : public AppFixture {
  protected:
    // Opens ttyUSB0 at 115200 from the COM-port window, as the operator does.
    void openFromWindow(Project1& p) {
        // Item 12 of the speed list is 115200, the number the memory file shows after an opening.
        p.window<TForm2>().ComboBox1.setText("ttyUSB0");
        p.window<TForm2>().ComboBox2.setItemIndex(12);
        run([&] { p.window<TForm2>().Button2Click(); });
    }
    // The adapter is pulled: the port has closed itself and says so once.
    void unplug() {
        // The error is set before the loss is told, so that every try to reopen fails until the
        // test clears it. That goes for openFromWindow() as well.
        port.close();
        port.openError = "Попытка открыть несуществующий COM-порт";
        port.onLineError("Связь с портом потеряна");
    }
    void replugAndWait() {
        port.openError.clear();
        scheduler.advance(kReconnectIntervalMs);
    }
    // High byte first: 321 is 0x0141 and goes out as 0x01, 0x41. The braces build the string byte
    // by byte, so a count below 256 keeps its leading zero byte, at which a C string would end.
    static std::string reply(int count) {
        return std::string{static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)};
    }
};

TEST_F(Link, PortLostWhileMeasuringIsReportedOnceAndMeasuringResumesWhenItIsBack) {
    Project1& p = start();
    openFromWindow(p);
    run([&] { p.window<TForm1>().N2Click(); });
    port.arrive(reply(100));
    // Throws away the requests sent so far, so that the later checks see just what is written
    // after the loss.
    port.takeWritten();

    unplug();
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(p.window<TForm2>().Edit1.text(), "Нет связи");
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Нет связи");
    EXPECT_TRUE(p.window<TForm2>().visible()) << "the COM-port window shows what is happening";
    EXPECT_TRUE(p.window<TForm2>().reconnecting());
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_NE(boxView.texts[0].find("ttyUSB0"), std::string::npos) << boxView.texts[0];

    // Still away: tried again and again, never reported again.
    scheduler.advance(10 * kReconnectIntervalMs);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(boxView.texts.size(), 1u);
    EXPECT_EQ(port.takeWritten(), "");

    replugAndWait();
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.port(), "ttyUSB0");
    EXPECT_EQ(port.baudIndex(), 12);
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_FALSE(p.window<TForm2>().reconnecting());
    // Measuring resumes by itself and sends its request once. The reply after it lands in channel
    // 1, so the round begins anew and not where it broke off.
    EXPECT_EQ(port.takeWritten(), "1");
    port.arrive(reply(321));
    EXPECT_EQ(p.state.RawCount[0], 321);
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Идёт обмен");
    EXPECT_EQ(boxView.texts.size(), 1u);
}

// What ran before the loss decides what happens on return: the port is opened again, but measuring
// starts only if the loss interrupted it. Here the emulator was running, and it goes on
// throughout.
TEST_F(Link, PortLostWhileIdleIsReopenedWithoutStartingAndEmulationIsLeftAlone) {
    Project1& p = start();
    openFromWindow(p);
    run([&] { p.window<TForm1>().N23Click(); });
    unplug();
    EXPECT_TRUE(p.window<TForm1>().Timer2.enabled()) << "the emulator needs no port";
    replugAndWait();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(p.window<TForm2>().Edit1.text(), "Порт включен");
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());
    EXPECT_TRUE(p.window<TForm2>().Button3.enabled());
}

TEST_F(Link, TheOperatorMayGiveUpWaitingOrChooseAnotherPort) {
    Project1& p = start();
    openFromWindow(p);
    run([&] { p.window<TForm1>().N2Click(); });
    unplug();
    EXPECT_EQ(p.window<TForm2>().Button1.caption(), "Выключить порт");
    // While the program waits for the port, the button that switches it off serves to give the
    // waiting up.
    run([&] { p.window<TForm2>().Button1.click(); });
    EXPECT_FALSE(p.window<TForm2>().reconnecting());
    // Clears the error as well, so the port could be opened all through these eleven intervals; it
    // stays closed because nothing tries. The opening further down needs the cleared error too.
    replugAndWait();
    scheduler.advance(10 * kReconnectIntervalMs);
    EXPECT_FALSE(port.isOpen()) << "given up: the port stays closed";
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());

    // Lost again, and the operator starts measuring by hand on another port meanwhile.
    openFromWindow(p);
    run([&] { p.window<TForm1>().N2Click(); });
    unplug();
    // Without this the other port would be refused too, with the error unplug() has left.
    port.openError.clear();
    p.window<TForm2>().ComboBox1.setText("ttyS0");
    run([&] { p.window<TForm2>().Button2Click(); });
    EXPECT_EQ(port.port(), "ttyS0");
    EXPECT_FALSE(p.window<TForm2>().reconnecting());
}

TEST_F(Link, TheLastPortThatOpenedIsOfferedAtTheNextRun) {
    {
        Project1& p = start();
        EXPECT_FALSE(p.window<TForm2>().Button2.enabled());
        // The refusal comes first, while there is no memory file yet, so the check below shows
        // that a failed opening does not create one.
        port.openError = "Порт занят другой программой";
        openFromWindow(p);
        EXPECT_FALSE(fileExists(kPortMemoryFileName)) << "only a port that opened is kept";
        port.openError.clear();
        openFromWindow(p);
        EXPECT_EQ(readWholeFile(kPortMemoryFileName), "ttyUSB0\n115200\n");
        run([&] { p.window<TForm1>().N11Click(); });
    }
    // The block above has ended, and with it the reference to the project destroyed here. The next
    // start has nothing but the files to learn the port from.
    project.reset();
    Project1& again = start();
    EXPECT_EQ(again.window<TForm2>().ComboBox1.text(), "ttyUSB0");
    EXPECT_EQ(again.window<TForm2>().ComboBox2.itemIndex(), 12);
    EXPECT_TRUE(again.window<TForm2>().Button2.enabled());
    EXPECT_FALSE(port.isOpen()) << "offered, not opened";
    // The port is kept in a file of its own; the settings file stays at its 536 bytes.
    EXPECT_EQ(readFilePrefix(kSettingsFileName, 10000).size(), 536u);
}

// A name of the kind udev makes from maker, model and serial number, here A1234. It stays with the
// adapter, while ttyUSB0 goes to whichever device comes first.
constexpr const char* kStable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234-if00-port0";

TEST_F(Link, AnAdapterIsFollowedByItsStableNameWhateverPlainNameItComesBackAs) {
    port.stableNames = {{kStable, "ttyUSB0"}};
    Project1& p = start();
    openFromWindow(p);
    EXPECT_EQ(p.window<TForm2>().stableName(), kStable);
    EXPECT_EQ(readWholeFile(kPortMemoryFileName),
              std::string("ttyUSB0\n115200\n") + kStable + "\n");
    run([&] { p.window<TForm1>().N2Click(); });
    port.takeWritten();

    // Gone, and another device took its plain name: that one is never opened.
    unplug();
    port.stableNames.clear();
    // The plain name could be opened again now, so the unchanged openCount shows that the stable
    // name alone is looked up, and that nothing is tried while it leads nowhere.
    port.openError.clear();
    const int opened = port.openCount;
    scheduler.advance(10 * kReconnectIntervalMs);
    EXPECT_EQ(port.openCount, opened);
    EXPECT_EQ(port.takeWritten(), "");

    // The same adapter under a new plain name. The port, the window's box and the memory file all
    // move to ttyUSB1, while the speed and the stable name stay.
    port.stableNames = {{kStable, "ttyUSB1"}};
    scheduler.advance(kReconnectIntervalMs);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.port(), "ttyUSB1");
    EXPECT_EQ(port.baudIndex(), 12);
    EXPECT_EQ(p.window<TForm2>().ComboBox1.text(), "ttyUSB1");
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(port.takeWritten(), "1");
    EXPECT_EQ(readWholeFile(kPortMemoryFileName),
              std::string("ttyUSB1\n115200\n") + kStable + "\n");
    EXPECT_EQ(boxView.texts.size(), 1u);
}

// Two adapters of a kind without serial numbers share one stable name: it is not followed.
TEST_F(Link, AnAdapterWithoutASerialNumberIsRememberedByItsPlainNameOnly) {
    port.stableNames = {{"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "ttyUSB0"}};
    // The last field is the serial number. Being empty, it overrules the stable name listed for
    // the port above, and the memory file keeps its two lines.
    port.devices["ttyUSB0"] = {"QinHeng Electronics", "USB Serial", ""};
    Project1& p = start();
    openFromWindow(p);
    EXPECT_EQ(p.window<TForm2>().stableName(), "");
    EXPECT_EQ(readWholeFile(kPortMemoryFileName), "ttyUSB0\n115200\n");
}

// The stable name belongs to the port that was opened: one listed for ttyUSB0 is not noted for
// ttyS0. After ttyUSB0 has been opened and noted with it, opening ttyS0 must drop the third line,
// or the next run would follow the wrong device.
TEST_F(Link, APortWithoutAStableNameIsRememberedAsBeforeAndAnotherPortForgetsTheStableName) {
    port.stableNames = {{kStable, "ttyUSB0"}};
    Project1& p = start();
    p.window<TForm2>().ComboBox1.setText("ttyS0");
    p.window<TForm2>().ComboBox2.setItemIndex(6);
    run([&] { p.window<TForm2>().Button2Click(); });
    EXPECT_EQ(readWholeFile(kPortMemoryFileName), "ttyS0\n9600\n");
    EXPECT_EQ(p.window<TForm2>().stableName(), "");
    run([&] { p.window<TForm2>().Button1Click(); });
    openFromWindow(p);
    run([&] { p.window<TForm2>().Button1Click(); });
    p.window<TForm2>().ComboBox1.setText("ttyS0");
    p.window<TForm2>().ComboBox2.setItemIndex(6);
    run([&] { p.window<TForm2>().Button2Click(); });
    EXPECT_EQ(p.window<TForm2>().stableName(), "");
    EXPECT_EQ(readWholeFile(kPortMemoryFileName), "ttyS0\n9600\n");
}

TEST_F(Link, TheNextRunOffersTheRememberedDeviceUnderTheNameItHasNow) {
    struct Case {
        const char* name;
        std::string note;
        std::map<std::string, std::string> stableNow;
        const char* offered;
    };
    const std::string withStable = std::string("ttyUSB0\n115200\n") + kStable + "\n";
    // The third line of the note is looked up among the present stable names. If it is found, its
    // plain name is offered; if not, the plain name in the first line is. The last note has two
    // lines, so the adapter at ttyUSB1 is not connected with it.
    for (const Case& c : {
             Case{"back under another name", withStable, {{kStable, "ttyUSB1"}}, "ttyUSB1"},
             Case{"where it was", withStable, {{kStable, "ttyUSB0"}}, "ttyUSB0"},
             Case{"not plugged in", withStable, {}, "ttyUSB0"},
             Case{"a note of an older version",
                  "ttyUSB0\n115200\n",
                  {{kStable, "ttyUSB1"}},
                  "ttyUSB0"},
         }) {
        SCOPED_TRACE(c.name);
        writeFileAtomic(kPortMemoryFileName, c.note);
        port.stableNames = c.stableNow;
        // Just ttyUSB1 is described, so the hint is filled when that port is offered and empty for
        // ttyUSB0.
        port.devices = {{"ttyUSB1", {"FTDI", "FT232R USB UART", "A1234"}}};
        Project1& p = start();
        EXPECT_EQ(p.window<TForm2>().ComboBox1.text(), c.offered);
        EXPECT_EQ(p.window<TForm2>().ComboBox2.itemIndex(), 12);
        EXPECT_TRUE(p.window<TForm2>().Button2.enabled());
        EXPECT_EQ(p.window<TForm2>().ComboBox1.hint(),
                  std::string(c.offered) == "ttyUSB1" ? "FTDI FT232R USB UART, серийный номер A1234"
                                                      : "");
        EXPECT_FALSE(port.isOpen());
        project.reset();
    }
    EXPECT_TRUE(boxView.texts.empty());
}

// The device file is there before udev has given the user the right to open it: a refused
// try is said only when the next one is refused too, and once.
TEST_F(Link, ADeviceBackWithoutTheRightToOpenItIsReportedOnceAndOpenedWhenTheRightComes) {
    Project1& p = start();
    openFromWindow(p);
    run([&] { p.window<TForm1>().N2Click(); });
    unplug();
    ASSERT_EQ(boxView.texts.size(), 1u);
    port.openError.clear();
    // Kept apart from openError because the program treats the two differently: a port that is
    // absent is retried in silence, a refused right is told at the second try in a row.
    port.accessDenied = "Нет прав на открытие порта /dev/ttyUSB0";
    scheduler.advance(kReconnectIntervalMs);
    EXPECT_EQ(boxView.texts.size(), 1u) << "the first refusal may be udev still at work";
    scheduler.advance(kReconnectIntervalMs);
    ASSERT_EQ(boxView.texts.size(), 2u);
    EXPECT_EQ(boxView.texts[1], port.accessDenied);
    // Twenty more refusals add no box, yet the tries go on, so the right may come at any time
    // without the operator doing anything.
    scheduler.advance(20 * kReconnectIntervalMs);
    EXPECT_EQ(boxView.texts.size(), 2u);
    EXPECT_TRUE(p.window<TForm2>().reconnecting());

    port.accessDenied.clear();
    scheduler.advance(kReconnectIntervalMs);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(boxView.texts.size(), 2u);
}

TEST_F(Link, ANoteThatIsNotOursLeavesTheWindowAsItStarts) {
    // In turn: an empty file, no speed line, a speed that is not in the list, an empty port name,
    // and a speed that is no number. Each note is dropped whole, so a good port name beside a bad
    // speed is not offered either.
    for (const char* text : {"", "ttyUSB0\n", "ttyUSB0\n9601\n", "\n9600\n", "ttyUSB0\nабв\n"}) {
        SCOPED_TRACE(text);
        writeFileAtomic(kPortMemoryFileName, text);
        Project1& p = start();
        EXPECT_EQ(p.window<TForm2>().ComboBox1.text(), "Порт");
        EXPECT_EQ(p.window<TForm2>().ComboBox2.itemIndex(), -1);
        EXPECT_FALSE(p.window<TForm2>().Button2.enabled());
        project.reset();
    }
    EXPECT_TRUE(boxView.texts.empty());
}

}  // namespace
}  // namespace zeadc::test

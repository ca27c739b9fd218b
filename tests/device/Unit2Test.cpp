/*
 * Drives the port window TForm2 through its controls against a fake serial port and checks
 * captions, enabled buttons and the bytes sent. The harness h supplies the context, the port, the
 * desktop size and the shared state, and the form is built from that context. The usual path is
 * Button1 to list the ports, Button2 to open the chosen one, and Button1 again to switch the
 * outputs off and close. Button2 starts disabled, so tests that open a port click Button1 first.
 */
#include "device/Unit2.h"

#include <gtest/gtest.h>

#include "device/DeviceLink.h"
#include "support/FakeSerialPort.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc {
namespace {

using test::FakeSerialPort;

class Unit2Test : public ::testing::Test {
  protected:
    test::TempWorkDir dir;  // the window notes the port it opened
    test::WindowHarness h;
    // A reference into h, so h has to be declared before it and before form, which takes h.ctx
    // while it is built.
    FakeSerialPort& port = h.port;
    TForm2 form{h.ctx};
};

TEST_F(Unit2Test, WindowLayout) {
    EXPECT_EQ(form.caption(), "Настройка COM-порта");
    EXPECT_EQ(form.width(), 214);
    EXPECT_EQ(form.height(), 132);
    EXPECT_EQ(form.minWidth(), 214);
    EXPECT_EQ(form.maxWidth(), 214);
    EXPECT_EQ(form.minHeight(), 132);
    EXPECT_EQ(form.maxHeight(), 132);
    EXPECT_TRUE(form.ComboBox1.enabled());
    EXPECT_TRUE(form.Button1.enabled());
    EXPECT_FALSE(form.Button2.enabled());
    EXPECT_FALSE(form.Button3.enabled());
    EXPECT_EQ(form.Button1.caption(), "Опрос портов");
    EXPECT_EQ(form.Button2.caption(), "Включить порт");
    EXPECT_EQ(form.Button3.caption(), "Тест АЦП");
    EXPECT_EQ(form.ComboBox1.text(), "Порт");
    EXPECT_EQ(form.ComboBox2.text(), "Скорость");
    EXPECT_EQ(form.ComboBox2.itemIndex(), -1);
    EXPECT_EQ(form.Edit1.text(), "");
    // The position in this list is the baud index handed to the port: 9600 stands at 6 and 115200
    // at 12.
    const std::vector<std::string> rates{"110",   "300",   "600",    "1200",   "2400",
                                         "4800",  "9600",  "14400",  "19200",  "38400",
                                         "56000", "57600", "115200", "128000", "256000"};
    EXPECT_EQ(form.ComboBox2.items(), rates);
}

TEST_F(Unit2Test, FormCreatePlacesTheWindowLowAndCentredAndColoursIt) {
    struct Case {
        DesktopSize desktop;
        int left, top;
    };
    // Left is half the spare width, a half going to the even number: (1025 - 214) / 2 = 405.5
    // gives 406, while (1023 - 214) / 2 = 404.5 gives 404. Top leaves 60 below the window: 1080 -
    // 132 - 60 = 888.
    for (const auto& c :
         {Case{{1920, 1080}, 853, 888}, Case{{1025, 768}, 406, 576}, Case{{1023, 768}, 404, 576}}) {
        h.desktop.set(c.desktop);
        h.state.BackColor = clSilver;
        form.FormCreate();
        EXPECT_EQ(form.left(), c.left) << c.desktop.width;
        EXPECT_EQ(form.top(), c.top);
    }
    EXPECT_EQ(form.color(), clSilver);
}

TEST_F(Unit2Test, PollListsThePortsOpenOpensAndPollAgainSwitchesOutputsOffAndCloses) {
    form.Button2.click();  // disabled until the ports are listed
    EXPECT_FALSE(port.isOpen());

    form.Button1.click();
    EXPECT_EQ(form.ComboBox1.items(), port.ports);
    EXPECT_EQ(form.ComboBox1.text(), "ttyS0");
    EXPECT_EQ(form.ComboBox2.itemIndex(), 6);
    EXPECT_TRUE(form.Button2.enabled());
    EXPECT_FALSE(form.Button3.enabled());
    EXPECT_EQ(port.takeWritten(), "");

    form.ComboBox1.setText("ttyUSB0");
    form.ComboBox2.setItemIndex(12);
    form.Button2.click();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.port(), "ttyUSB0");
    EXPECT_EQ(port.baudIndex(), 12);
    EXPECT_EQ(form.Button1.caption(), "Выключить порт");
    EXPECT_FALSE(form.Button2.enabled());
    EXPECT_TRUE(form.Button3.enabled());

    form.Button3.click();
    EXPECT_EQ(form.linkStatus(), "Порт включен");

    // Outputs marked on still get small letters here, and the letters must go out before the
    // close, because a closed port is sent nothing.
    h.state.OutputOn = {1, 1, 1, 1, 1, 1};
    form.Button1.click();
    EXPECT_EQ(port.takeWritten(), "abcdef");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(form.Button1.caption(), "Опрос портов");
    EXPECT_TRUE(form.Button2.enabled());
    EXPECT_FALSE(form.Button3.enabled());
}

TEST_F(Unit2Test, TheListShowsPortNamesAndEachItemsHintNamesItsDevice) {
    port.ports = {"ttyS0", "ttyUSB0", "ttyUSB1"};
    port.devices = {{"ttyUSB0", {"FTDI", "FT232R USB UART", "A1234"}},
                    {"ttyUSB1", {"", "USB2.0-Serial", ""}}};
    form.Button1.click();
    EXPECT_EQ(form.ComboBox1.items(), port.ports);
    // Empty parts leave no gap in the hint, and a port without a device entry, such as ttyS0, gets
    // an empty one.
    EXPECT_EQ(form.ComboBox1.itemHints(),
              (std::vector<std::string>{"", "FTDI FT232R USB UART, серийный номер A1234",
                                        "USB2.0-Serial"}));
    EXPECT_EQ(form.ComboBox1.hint(), "");
    form.ComboBox1.setItemIndex(1);
    EXPECT_EQ(form.ComboBox1.hint(), "FTDI FT232R USB UART, серийный номер A1234");
    // The hint follows the text, not just a pick from the list: a name outside the list clears it,
    // a typed listed name brings its hint back.
    form.ComboBox1.setText("/dev/ttyUSB7");
    EXPECT_EQ(form.ComboBox1.hint(), "");
    form.ComboBox1.setText("ttyUSB1");
    EXPECT_EQ(form.ComboBox1.hint(), "USB2.0-Serial");
}

TEST_F(Unit2Test, FailedOpenLeavesTheWindowReadyForAnotherPort) {
    form.Button1.click();
    port.openError = "Порт занят другой программой";
    EXPECT_THROW(form.Button2.click(), SerialError);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(form.Button1.caption(), "Опрос портов");
    EXPECT_TRUE(form.Button2.enabled());
    EXPECT_FALSE(form.Button3.enabled());
}

TEST_F(Unit2Test, TypedRateOutsideTheListIsRefusedAndATypedListedRateIsTaken) {
    form.Button1.click();
    form.ComboBox2.setText("250000");
    EXPECT_EQ(form.ComboBox2.itemIndex(), -1);
    try {
        form.Button2.click();
        FAIL() << "opened with no rate chosen";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find("250000"), std::string::npos);
    }
    EXPECT_FALSE(port.isOpen());
    // The refusal comes before the rate reaches the port, which still holds its default.
    EXPECT_EQ(port.baudIndex(), kDefaultBaudIndex);

    form.ComboBox2.setText("115200");
    form.Button2.click();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudIndex(), 12);
}

TEST_F(Unit2Test, TestButtonWithThePortClosedLeavesTheStatus) {
    form.setLinkStatus("Идёт обмен");
    // Called directly, since Button3 is disabled while the port is closed and a click would not
    // reach the handler.
    form.Button3Click();
    EXPECT_EQ(form.linkStatus(), "Идёт обмен");
}

}  // namespace
}  // namespace zeadc

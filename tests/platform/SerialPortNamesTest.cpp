// Port names and the stable names udev gives serial devices, on real files: plain files
// stand in for the device files, a made-up folder of links for /dev/serial/by-id.

#include "platform/SerialPortNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

namespace fs = std::filesystem;

// Only a name directly under /dev is shortened: "/dev/ttyUSB1" becomes "ttyUSB1", while
// "/dev/pts/3" has a further folder in it and keeps its full path.
TEST(SerialPortNames, BareNamesLiveUnderDevAndPathsStayAsTheyAre) {
    EXPECT_EQ(serialDevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath("/tmp/zeadc-sim/adc0"), "/tmp/zeadc-sim/adc0");
    EXPECT_EQ(portNameOf("/dev/ttyUSB1"), "ttyUSB1");
    EXPECT_EQ(portNameOf("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(portNameOf("/tmp/zeadc-sim/adc0"), "/tmp/zeadc-sim/adc0");
}

TEST(SerialPortNames, TheDeviceIsNamedByWhatTheSystemKnowsOfIt) {
    struct Case {
        PortDevice device;
        const char* text;
    };
    for (const Case& c : {
             Case{{"FTDI", "FT232R USB UART", "A1234"},
                  "FTDI FT232R USB UART, серийный номер A1234"},
             Case{{"Silicon Labs", "", ""}, "Silicon Labs"},
             Case{{"", "USB2.0-Serial", ""}, "USB2.0-Serial"},
             Case{{"", "", "0001"}, "серийный номер 0001"},
             Case{{"Prolific", "Prolific USB-Serial Controller", ""},
                  "Prolific USB-Serial Controller"},
             Case{{}, ""},
         })
        EXPECT_EQ(describeDevice(c.device), c.text);
}

// Builds a small device tree in a temporary folder: three plain files as devices and an empty
// by-id folder, which each test fills through link(). The lookups then run on real symbolic links
// without touching the machine's own /dev.
class StableNames : public ::testing::Test {
  protected:
    StableNames() {
        fs::create_directories(dev);
        fs::create_directories(byId);
        for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM0"}) std::ofstream(dev / name);
    }
    void link(const std::string& stable, const std::string& device) {
        // create_symlink throws if the name exists, so the old link goes first; this lets a test
        // point the same stable name at another device.
        fs::remove(byId / stable);
        // A relative target is resolved from the link's own folder: from dev/serial/by-id,
        // "../../ttyUSB0" leads to dev/ttyUSB0.
        fs::create_symlink("../../" + device, byId / stable);
    }
    std::string path(const std::string& device) const { return (dev / device).string(); }

    test::TempWorkDir dir;
    // Members are initialised in the order they are declared, so dir must stay before dev and
    // byId, and byId before names.
    fs::path dev = dir.path() / "dev";
    fs::path byId = dir.path() / "dev/serial/by-id";
    // Constructed before the constructor body creates the folder, so it is given a path that does
    // not exist yet.
    StableSerialNames names{byId.string()};
    const std::string converter = "usb-FTDI_FT232R_USB_UART_A1234-if00-port0";
};

TEST_F(StableNames, APortIsRememberedByItsDevicesStableNameAndFoundAgainUnderANewPlainName) {
    link(converter, "ttyUSB0");
    link("usb-1a86_USB2.0-Serial-if00-port0", "ttyUSB1");
    const std::string stable = (byId / converter).string();
    EXPECT_EQ(names.stableNameOf(path("ttyUSB0")), stable);
    EXPECT_EQ(names.portBehind(stable), path("ttyUSB0"));
    // Through another link to the same device, and by its own stable name.
    fs::create_symlink(dev / "ttyUSB0", dir.path() / "adapter");
    EXPECT_EQ(names.stableNameOf((dir.path() / "adapter").string()), stable);
    EXPECT_EQ(names.stableNameOf(stable), stable);

    // Plugged in again after the other adapter took its old name.
    link(converter, "ttyACM0");
    // The same names object answered ttyUSB0 above, so an answer kept from that call would fail
    // here.
    EXPECT_EQ(names.portBehind(stable), path("ttyACM0"));
}

TEST_F(StableNames, ADeviceWithoutAStableNameOrAGoneOneHasNone) {
    link(converter, "ttyUSB0");
    const std::string stable = (byId / converter).string();
    // ttyACM0 exists but has no link to it, whereas ttyS9 does not exist at all; both give an
    // empty string, not an error.
    EXPECT_EQ(names.stableNameOf(path("ttyACM0")), "");
    EXPECT_EQ(names.stableNameOf(path("ttyS9")), "");
    EXPECT_EQ(names.stableNameOf(""), "");

    // Unplugged: udev removes the link; a link left behind leads nowhere.
    fs::remove(dev / "ttyUSB0");
    EXPECT_EQ(names.portBehind(stable), "");
    fs::remove(byId / converter);
    EXPECT_EQ(names.portBehind(stable), "");
    EXPECT_EQ(names.portBehind(""), "");
}

TEST_F(StableNames, WithoutTheFolderNoPortHasAStableName) {
    // The device file itself stays, so the empty answer comes from the missing folder alone.
    fs::remove_all(dir.path() / "dev/serial");
    EXPECT_EQ(names.stableNameOf(path("ttyUSB0")), "");
}

}  // namespace
}  // namespace zeadc

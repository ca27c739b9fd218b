/*
 * Checks how the MQTT settings side file is parsed, written back and kept private. Tests about the
 * text alone hand strings straight to the parser, and the round trip goes parse, format, parse.
 * Tests about permissions work on a real file in a temporary folder: a helper writes it with exact
 * mode bits, then save and load run on it, because load withholds user and password when group or
 * others can read the file.
 */
#include "publish/MqttSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/Files.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

using test::TempWorkDir;

// The unnamed stream is closed at the end of its statement, so the text is on disk before chmod
// runs. Setting the mode explicitly gives the exact bits, whatever the umask made of the new file.
void writeWithMode(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions, so the result compares
    // directly with 0600.
    return st.st_mode & 07777;
}

TEST(MqttSettingsFile, BenchNameBecomesOneTopicLevelABrokerTakes) {
    // Slash, blank, # and + inside a name each become one underscore, while blanks at the ends are
    // trimmed. Bytes that are not valid UTF-8 are replaced one by one, so five cp1251 letters give
    // five underscores. That literal is split before the 3 because a hex escape would otherwise
    // take the digit in.
    const std::pair<const char*, const char*> cases[] = {
        {"lab/2 #1+", "lab_2__1_"},
        {"  стенд-3  ", "стенд-3"},
        {"a\tb\x7f", "a_b_"},
        {"\xf1\xf2\xe5\xed\xe4"
         "3",
         "_____3"},  // cp1251
        {"", "zeadc"},
    };
    for (const auto& [name, level] : cases) EXPECT_EQ(topicLevelOf(name), level) << name;
}

TEST(MqttSettingsFile, MissingFileGivesTheDefaultsWithTheMachineAsBench) {
    TempWorkDir dir;
    const MqttSideFile f = loadMqttSettings(kMqttSettingsFileName);
    EXPECT_FALSE(f.settings.enabled);
    EXPECT_EQ(f.settings.host, "localhost");
    EXPECT_EQ(f.settings.port, 1883);
    EXPECT_EQ(f.settings.rate, 4);
    EXPECT_EQ(f.settings.qos, 1);
    EXPECT_FALSE(f.settings.tls);
    // The bench name depends on the machine running the test, so only its form is checked: not
    // empty, and free of the characters a topic level must not hold.
    EXPECT_FALSE(f.settings.bench.empty());
    EXPECT_EQ(f.settings.bench.find_first_of("/+# "), std::string::npos);
    EXPECT_FALSE(f.credentialsRefused);
}

TEST(MqttSettingsFile, ReadsEveryKeyAndKeepsUnknownLinesInOrder) {
    const MqttSideFile f = parseMqttSettings(
        "# a comment\n"
        "enabled = 1\n host=broker.lab \nport = 1884\nbench = стенд 3\nrate = 0\nqos = 0\n"
        "future = yes\ntls = 1\nca = /etc/ca.crt\ncert = c.crt\nkey = c.key\nuser = лаб\n"
        "password = p = s w\nnot a pair\n");
    // A line is split at its first equals sign, which is why the password keeps its second one.
    // The bench is stored already turned into a topic level. Port 1884 also holds although tls
    // follows it, so a port given in the file wins over the TLS default.
    const MqttSettings& s = f.settings;
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.host, "broker.lab");
    EXPECT_EQ(s.port, 1884);
    EXPECT_EQ(s.bench, "стенд_3");
    EXPECT_EQ(s.rate, 0);
    EXPECT_EQ(s.qos, 0);
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.ca, "/etc/ca.crt");
    EXPECT_EQ(s.cert, "c.crt");
    EXPECT_EQ(s.key, "c.key");
    EXPECT_EQ(s.user, "лаб");
    EXPECT_EQ(s.password, "p = s w");
    EXPECT_EQ(f.unknownLines,
              (std::vector<std::string>{"# a comment", "future = yes", "not a pair"}));
    // Written again, the unknown lines are still there and everything reads back the same.
    const MqttSideFile again = parseMqttSettings(formatMqttSettings(f));
    EXPECT_EQ(again.settings, s);
    EXPECT_EQ(again.unknownLines, f.unknownLines);
}

TEST(MqttSettingsFile, ValuesOutOfRangeKeepTheirDefaults) {
    struct Case {
        const char* line;
        int port, rate, qos;
    };
    // Each line is a whole file, and a refused value leaves that setting at its default. The last
    // row is a valid one: tls = 1 without a port moves the default from 1883 to 8883.
    for (const Case& c : {Case{"port = 0", 1883, 4, 1}, Case{"port = 70000", 1883, 4, 1},
                          Case{"rate = 9", 1883, 4, 1}, Case{"rate = x", 1883, 4, 1},
                          Case{"qos = 2", 1883, 4, 1}, Case{"tls = 1", 8883, 4, 1}}) {
        const MqttSettings s = parseMqttSettings(c.line).settings;
        EXPECT_EQ(s.port, c.port) << c.line;
        EXPECT_EQ(s.rate, c.rate) << c.line;
        EXPECT_EQ(s.qos, c.qos) << c.line;
    }
}

TEST(MqttSettingsFile, IsWrittenForItsOwnerOnly) {
    TempWorkDir dir;
    MqttSideFile f;
    f.settings.password = "secret";
    saveMqttSettings(kMqttSettingsFileName, f);
    EXPECT_EQ(modeOf(kMqttSettingsFileName), 0600u);
    // A file others could read is made private before the password goes in.
    writeWithMode(kMqttSettingsFileName, "host = a\n", 0644);
    saveMqttSettings(kMqttSettingsFileName, f);
    EXPECT_EQ(modeOf(kMqttSettingsFileName), 0600u);
    EXPECT_EQ(loadMqttSettings(kMqttSettingsFileName).settings.password, "secret");
}

TEST(MqttSettingsFile, CredentialsFromAFileOthersCanReadAreRefused) {
    TempWorkDir dir;
    const std::string text = "host = b\nuser = u\npassword = secret\n";
    // Read access for the group alone (0640, 0660) or for others alone (0604) is enough to refuse
    // the credentials.
    for (mode_t mode : {0644, 0640, 0604, 0660}) {
        writeWithMode(kMqttSettingsFileName, text, mode);
        const MqttSideFile f = loadMqttSettings(kMqttSettingsFileName);
        // Octal output makes a failure show 640 and not 416.
        EXPECT_TRUE(f.credentialsRefused) << std::oct << mode;
        EXPECT_EQ(f.settings.user, "");
        EXPECT_EQ(f.settings.password, "");
        EXPECT_EQ(f.settings.host, "b");  // the rest is used
    }
    writeWithMode(kMqttSettingsFileName, text, 0600);
    const MqttSideFile f = loadMqttSettings(kMqttSettingsFileName);
    EXPECT_FALSE(f.credentialsRefused);
    EXPECT_EQ(f.settings.password, "secret");
    // Nothing to refuse in a readable file without credentials.
    writeWithMode(kMqttSettingsFileName, "host = b\n", 0644);
    EXPECT_FALSE(loadMqttSettings(kMqttSettingsFileName).credentialsRefused);
    // The box names the file and not the password.
    const std::string box = credentialsRefusedMessage(kMqttSettingsFileName);
    EXPECT_NE(box.find(kMqttSettingsFileName), std::string::npos);
    EXPECT_EQ(box.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace zeadc

#pragma once

// The publishing settings and their side file "ZE_adcMqtt.txt" beside the settings file:
// UTF-8 lines "key = value". Missing keys take their defaults; lines the program does not
// know (other keys, comments) are kept as they stand when the file is written again. The
// file holds a password, so it is written for its owner alone, and the user name and
// password are not taken from a file that others can read.

#include <string>
#include <vector>

namespace zeadc {

inline constexpr const char* kMqttSettingsFileName = "ZE_adcMqtt.txt";
inline constexpr int kMqttPortPlain = 1883;
inline constexpr int kMqttPortTls = 8883;
// The detail rate's choices 1..8, or 0 for every measurement tick.
inline constexpr int kMqttEveryTick = 0;
inline constexpr int kMqttDefaultRate = 4;

struct MqttSettings {
    bool enabled = false;
    std::string host = "localhost";
    int port = kMqttPortPlain;
    std::string bench;  // the topic prefix's middle: zeadc/<bench>/
    int rate = kMqttDefaultRate;
    int qos = 1;
    bool tls = false;
    std::string ca, cert, key;
    std::string user, password;

    bool operator==(const MqttSettings&) const = default;
};

// The machine's host name as a topic level: characters MQTT gives a meaning ("/", "+",
// "#"), blanks and control characters become "_", and so do the non-ASCII bytes of a name
// that is not UTF-8; "zeadc" when the name is empty.
std::string topicLevelOf(const std::string& name);
// The defaults, the bench named after the machine.
MqttSettings defaultMqttSettings();

struct MqttSideFile {
    MqttSettings settings = defaultMqttSettings();
    // Lines the program does not know, in their order.
    std::vector<std::string> unknownLines;
    // The file carried a user name or password but others may read it: both were left out.
    bool credentialsRefused = false;
};

// The settings of a file's text; values out of range keep their defaults.
MqttSideFile parseMqttSettings(const std::string& text);
std::string formatMqttSettings(const MqttSideFile& file);

// Reads the file; a missing or unreadable file gives the defaults. Throws nothing.
MqttSideFile loadMqttSettings(const std::string& path);
// Writes the file atomically with mode 0600 (a file there already is made 0600 before the
// password goes in). Throws FileError.
void saveMqttSettings(const std::string& path, const MqttSideFile& file);

// The box shown once when the credentials were refused.
std::string credentialsRefusedMessage(const std::string& path);

}  // namespace zeadc

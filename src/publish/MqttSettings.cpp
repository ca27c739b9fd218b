/*
 * Turns the publishing settings into "key = value" text and back, and guards the user name and
 * password on disk. Loading checks that the path is a regular file, parses its text over the
 * defaults, then drops the credentials if the file's mode lets others in. Saving makes the target
 * private first, then replaces it with the formatted text. Lines the parser does not recognise
 * travel in the same structure as the settings, so a load followed by a save keeps them.
 */
#include "publish/MqttSettings.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <sstream>

#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string machineName() {
    // The array starts zeroed and its last byte is withheld from the call, so a name cut to fit
    // still ends in a null.
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

// A whole number within [low, high], or the fallback.
int boundedInt(const std::string& text, int low, int high, int fallback) {
    // The range test binds before the "?:", so text that is no number and a number out of range
    // both give the fallback: "rate = 9" leaves the rate at 4.
    const auto v = tryStrToInt(text);
    return v && *v >= low && *v <= high ? *v : fallback;
}

// Applies one known key; false for a key the program does not know.
bool applyKey(MqttSettings& s, bool& portGiven, const std::string& key, const std::string& v) {
    if (key == "enabled")
        s.enabled = boundedInt(v, 0, 1, 0) == 1;
    else if (key == "host")
        s.host = v.empty() ? s.host : v;
    else if (key == "port")
        portGiven = true, s.port = boundedInt(v, 1, 65535, s.port);
    else if (key == "bench")
        s.bench = v.empty() ? s.bench : topicLevelOf(v);
    else if (key == "rate")
        s.rate = boundedInt(v, 0, 8, s.rate);
    else if (key == "qos")
        s.qos = boundedInt(v, 0, 1, s.qos);
    else if (key == "tls")
        s.tls = boundedInt(v, 0, 1, 0) == 1;
    else if (key == "ca")
        s.ca = v;
    else if (key == "cert")
        s.cert = v;
    else if (key == "key")
        s.key = v;
    else if (key == "user")
        s.user = v;
    else if (key == "password")
        s.password = v;
    else
        return false;
    // A known key counts as applied even if its value was rejected: "qos = 2" leaves 1 and is not
    // kept as an unknown line, so the next save writes "qos = 1".
    return true;
}

}  // namespace

std::string topicLevelOf(const std::string& name) {
    std::string level;
    for (char c : trimmed(name)) {
        const auto byte = static_cast<unsigned char>(c);
        // Brokers refuse a topic with control characters: every message would fail.
        const bool control = byte < 0x20 || byte == 0x7F;
        // Working byte by byte is sound in UTF-8, where every byte of a multi-byte character is
        // 0x80 or above. "Lab 3/A" becomes "Lab_3_A".
        level += (c == '/' || c == '+' || c == '#' || c == ' ' || control) ? '_' : c;
    }
    // A topic is UTF-8: a name in another encoding keeps its ASCII letters only.
    if (mosquitto_validate_utf8(level.data(), static_cast<int>(level.size())) != MOSQ_ERR_SUCCESS)
        for (char& c : level)
            if (static_cast<unsigned char>(c) >= 0x80) c = '_';
    return level.empty() ? "zeadc" : level;
}

MqttSettings defaultMqttSettings() {
    MqttSettings s;
    // If the host name cannot be read, the empty string passed here comes back as "zeadc".
    s.bench = topicLevelOf(machineName());
    return s;
}

MqttSideFile parseMqttSettings(const std::string& text) {
    MqttSideFile file;
    bool portGiven = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? "" : trimmed(line.substr(0, eq));
        const bool comment = trimmed(line).starts_with('#');
        // The order matters: a line without "=" has an empty key, which stops the test before eq +
        // 1 is used. The split is at the first "=", so a value may contain more of them.
        if (comment || key.empty() ||
            !applyKey(file.settings, portGiven, key, trimmed(line.substr(eq + 1)))) {
            if (!trimmed(line).empty()) file.unknownLines.push_back(line);
        }
    }
    // Decided after the last line because "tls" may stand before or after "port". With "tls = 1"
    // and no port line the port becomes 8883.
    if (!portGiven && file.settings.tls) file.settings.port = kMqttPortTls;
    return file;
}

std::string formatMqttSettings(const MqttSideFile& file) {
    const MqttSettings& s = file.settings;
    std::string text;
    auto line = [&](const char* key, const std::string& value) {
        text += key;
        text += " = ";
        text += value;
        text += '\n';
    };
    line("enabled", s.enabled ? "1" : "0");
    line("host", s.host);
    line("port", std::to_string(s.port));
    line("bench", s.bench);
    line("rate", std::to_string(s.rate));
    line("qos", std::to_string(s.qos));
    line("tls", s.tls ? "1" : "0");
    line("ca", s.ca);
    line("cert", s.cert);
    line("key", s.key);
    line("user", s.user);
    line("password", s.password);
    // Unknown lines keep their order among themselves but move below the known keys, comments
    // included.
    for (const std::string& unknown : file.unknownLines) text += unknown + '\n';
    return text;
}

MqttSideFile loadMqttSettings(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    MqttSideFile file;
    try {
        file = parseMqttSettings(readWholeFile(path));
    } catch (const FileError&) {
        return {};
    }
    // As ssh does with a private key: a secret in a file others can read is not used.
    const bool othersMayRead = (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    // Any group or other permission bit is enough: 0640 refuses the credentials, 0600 does not.
    // The remaining settings stay in use.
    if (othersMayRead && (!file.settings.user.empty() || !file.settings.password.empty())) {
        file.settings.user.clear();
        file.settings.password.clear();
        file.credentialsRefused = true;
    }
    return file;
}

void saveMqttSettings(const std::string& path, const MqttSideFile& file) {
    const std::string target = writeTarget(path);
    // The replacement keeps the mode of the file it replaces: that file is made private
    // first, or made empty and private when there is none.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The mode given to open applies only to a file it creates, so one that exists needs fchmod.
    // Without O_TRUNC its old text survives if a later step fails.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        // Saved before close, which may change errno.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw FileError("Не удалось записать файл «" + absolutePath(target) +
                        "»: " + systemReason(error));
    }
    ::close(fd);
    writeFileAtomic(target, formatMqttSettings(file));
}

std::string credentialsRefusedMessage(const std::string& path) {
    return "Файл «" + absolutePath(path) +
           "» могут читать другие пользователи: имя и пароль для брокера из него не взяты. "
           "Сделайте файл доступным только владельцу (chmod 600) или введите пароль в окне "
           "публикации заново.";
}

}  // namespace zeadc

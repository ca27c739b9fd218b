/*
 * Converts text between UTF-8 and Windows-1251 and offers small helpers for case, length and
 * lines. Both conversions return pure ASCII as it is and otherwise open an iconv descriptor for
 * that one call.
 */
#include "platform/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/Errors.h"

namespace zeadc {

namespace {

// Owns one iconv descriptor. When opening fails the constructor throws, so the destructor never
// closes an invalid descriptor.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw AppError(std::string("Нет перекодировки ") + from + " -> " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of the input; throws when a character cannot be converted.
    std::string convert(std::string_view input, const char* what) {
        std::string out;
        out.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
                // Output full: iconv has already moved in and inLeft past what it converted, so
                // the loop resumes there. outPtr is rebuilt from the offset because resize may
                // move the buffer. Any other error, a sequence cut off at the end included,
                // throws.
                if (errno == E2BIG) {
                    const std::size_t used = static_cast<std::size_t>(outPtr - out.data());
                    out.resize(out.size() * 2);
                    outPtr = out.data() + used;
                    outLeft = out.size() - used;
                    continue;
                }
                throw AppError(std::string(what) + ": \"" + std::string(input) + "\"");
            }
        }
        out.resize(static_cast<std::size_t>(outPtr - out.data()));
        return out;
    }

  private:
    iconv_t cd_;
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string utf8ToCp1251(std::string_view utf8) {
    // Most of what the program writes (numbers, times) is ASCII, which both share.
    if (isAscii(utf8)) return std::string(utf8);
    Iconv cd("CP1251", "UTF-8");
    return cd.convert(utf8, "Текст содержит знак, которого нет в кодировке Windows-1251");
}

std::string cp1251ToUtf8(std::string_view bytes) {
    if (isAscii(bytes)) return std::string(bytes);
    Iconv cd("UTF-8", "CP1251");
    // Byte 0x98 has no character in Windows-1251: show it as the replacement mark.
    std::string out;
    std::size_t start = 0;
    // Runs one step past the end to flush the last piece. For C0 98 C1 it converts C0, adds the
    // mark, then converts C1. Adjacent 0x98 bytes give empty pieces, which convert returns as
    // empty text.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || static_cast<unsigned char>(bytes[i]) == 0x98) {
            out += cd.convert(bytes.substr(start, i - start), "Неверный текст");
            if (i < bytes.size()) out += "\xEF\xBF\xBD";
            start = i + 1;
        }
    }
    return out;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), without checking validity: six
// Cyrillic letters take 12 bytes and count 6.
std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\n\nb"
        // gives "a", "", "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace zeadc

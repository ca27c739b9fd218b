#include "formula/FormulasFile.h"

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace zeadc {

namespace {

// Code page 1251 leaves byte 0x98 undefined; it stands for U+0098 both ways, so an
// operator's line that holds it is written back byte for byte.
constexpr char kUndefinedByte = '\x98';
constexpr std::string_view kUndefinedChar = "\xC2\x98";

std::string decode(std::string_view bytes) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != kUndefinedByte) continue;
        out += cp1251ToUtf8(bytes.substr(start, i - start));
        if (i < bytes.size()) out += kUndefinedChar;
        start = i + 1;
    }
    return out;
}

std::string encode(std::string_view utf8) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = utf8.find(kUndefinedChar); at != std::string_view::npos;
         at = utf8.find(kUndefinedChar, start)) {
        out += utf8ToCp1251(utf8.substr(start, at - start));
        out += kUndefinedByte;
        start = at + kUndefinedChar.size();
    }
    return out + utf8ToCp1251(utf8.substr(start));
}

}  // namespace

std::string formulaPrefix(int k) {
    return std::to_string(k) + "я формула: ";
}

std::vector<std::string> loadFormulaLines(const std::string& path) {
    return splitLines(decode(readWholeFile(path)));
}

void saveFormulaLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            bytes += encode(lines[i]);
        } catch (const AppError&) {
            // Never a substitute byte: the operator learns which formula to change.
            if (i < static_cast<std::size_t>(kFormulas))
                throw AppError("Формула F" + std::to_string(i + 1) +
                               " содержит знак, которого нет в кодировке Windows-1251; "
                               "формулы не сохранены");
            throw;
        }
        bytes += "\r\n";
    }
    writeFileAtomic(path, bytes);
}

std::string formulaOfLine(std::string_view line) {
    std::size_t chars = 0;
    std::size_t i = 0;
    // Counted in characters, not bytes: the heads are Cyrillic.
    while (i < line.size() && chars < kFormulaHeadLength) {
        ++i;
        while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return std::string(line.substr(i));
}

}  // namespace zeadc

#pragma once

// UTF-8 inside the program, Windows-1251 in the files.

#include <string>
#include <string_view>
#include <vector>

namespace zeadc {

// Throws AppError when a character has no Windows-1251 code: nothing is ever
// written as a silent substitute byte.
std::string utf8ToCp1251(std::string_view utf8);
std::string cp1251ToUtf8(std::string_view bytes);

// Only the ASCII letters change.
constexpr char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string asciiLower(std::string_view text);

// Number of characters (code points) in a UTF-8 text.
std::size_t utf8Length(std::string_view text);

// The lines of a file's text, each ended by CR LF, CR or LF; a last line without an end
// counts, an empty text has none.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace zeadc

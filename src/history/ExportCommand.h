#pragma once

// The command line's export of a day file to CSV, for scripts, without a display:
//   zeadc --export-csv FILE [--preset excel|analysis] [--from hh:mm:ss] [--to hh:mm:ss] [-o OUT]
// The CSV goes to OUT (replaced whole when done) or to standard output; messages in Russian
// go to err. Exit status 0 on success, 1 when a file cannot be read or written, 2 on a
// command line that is not understood.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeadc {

inline constexpr const char* kExportCsvOption = "--export-csv";

// The lines of the program's --help that describe it.
extern const char* const kExportCsvHelp;

// args: the program's arguments after its name.
int runExportCommand(const std::vector<std::string>& args,
                     const std::function<void(std::string_view)>& out,
                     const std::function<void(std::string_view)>& err);

// n and the word's form that goes with it: one of "строка", "строки", "строк".
std::string counted(std::uint64_t n, const char* one, const char* few, const char* many);
// "1 строка не прочитана", "2 строки не прочитаны", "5 строк не прочитано".
std::string unreadLines(std::uint64_t n);

}  // namespace zeadc

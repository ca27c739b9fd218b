#pragma once

// The command line's export of a day file to CSV, for scripts, without a display:
//   zeadc --export-csv FILE [--preset excel|analysis] [--from hh:mm:ss] [--to hh:mm:ss] [-o OUT]
// The CSV goes to OUT (replaced whole when done) or to standard output; messages in Russian
// go to err. Exit status 0 on success, 1 when a file cannot be read or written, 2 on a
// command line that is not understood.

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

// "1 строка", "2 строки", "5 строк" with the verb that goes with them.
std::string unreadLines(std::uint64_t n);

}  // namespace zeadc

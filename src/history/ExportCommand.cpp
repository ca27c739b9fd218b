/*
 * Runs the command line's CSV export from the arguments to the exit status. parse turns the
 * arguments into a request or throws BadCommand; runExportCommand maps that to status 2, runs the
 * export to a file or to out, and maps an AppError to status 1. Messages go through err alone, so
 * the CSV on out stays free of them. The Russian word forms for counts are also here, for use by
 * other parts of the history.
 */
#include "history/ExportCommand.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "history/CsvExport.h"
#include "platform/Errors.h"

namespace zeadc {

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be visible in this file only.
const char* const kExportCsvHelp =
    "  --export-csv ФАЙЛ [--preset excel|analysis] [--from чч:мм:сс] [--to чч:мм:сс] [-o ВЫХОД]\n"
    "             выгрузить файл детализации в CSV, от старых строк к новым, без окон:\n"
    "             время (ISO 8601 со смещением), номер запуска, каналы 1..5, выходы 1..6,\n"
    "             функции 1..5. excel (по умолчанию): \";\", десятичная запятая, UTF-8 с BOM,\n"
    "             CR LF; analysis: \",\", десятичная точка, UTF-8, LF. --from и --to\n"
    "             ограничивают время (обе границы входят); без -o CSV идёт на стандартный\n"
    "             вывод. Код выхода 0 при успехе, 1 при ошибке файла, 2 при ошибке в команде.\n";

namespace {

constexpr int kFileFailed = 1;
constexpr int kBadCommand = 2;

struct ExportRequest {
    std::string file;
    CsvPreset preset = CsvPreset::Excel;
    std::optional<int> from, to;
    std::optional<std::string> output;
};

// A type of its own, so that a mistake in the command is told apart from a failure of the export
// and gets its own exit status.
class BadCommand : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Stricter than the reading of rows: the separators must be colons. "01:02:03" gives 3723;
// "1:02:03" is refused for its length.
std::optional<int> secondOfText(const std::string& t) {
    auto two = [&](std::size_t at) {
        const char a = t[at], b = t[at + 1];
        return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
    };
    // The length is checked before two is called, because two reads its characters without a
    // bounds check.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// Options may come in any order, and one given twice keeps its last value. Checks that need the
// whole command wait until the loop is over.
ExportRequest parse(const std::vector<std::string>& args) {
    ExportRequest c;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not take it for an option. Whatever follows is
        // the value, even a text that looks like an option. The reference a still names the option
        // afterwards, which the messages need.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw BadCommand("после «" + a + "» нужно значение. Справка: zeadc --help");
            return args[++i];
        };
        if (a == kExportCsvOption) {
            c.file = value();
            haveFile = true;
        } else if (a == "--preset") {
            const std::string& p = value();
            if (p == "excel")
                c.preset = CsvPreset::Excel;
            else if (p == "analysis")
                c.preset = CsvPreset::Analysis;
            else
                throw BadCommand("неизвестная предустановка «" + p +
                                 "»: возможны excel и analysis.");
        } else if (a == "--from" || a == "--to") {
            const std::string& t = value();
            const auto s = secondOfText(t);
            if (!s)
                throw BadCommand("неверное время «" + t + "» после «" + a + "»: нужно чч:мм:сс.");
            (a == "--from" ? c.from : c.to) = *s;
        } else if (a == "-o") {
            c.output = value();
        } else {
            throw BadCommand("неизвестный параметр «" + a + "». Справка: zeadc --help");
        }
    }
    if (!haveFile) throw BadCommand("не указан файл детализации. Справка: zeadc --help");
    // Equal limits are allowed and select that single second.
    if (c.from && c.to && *c.from > *c.to) throw BadCommand("начало --from позже конца --to.");
    // The export replaces its output whole: the day file itself would be lost.
    std::error_code ec;
    // Compares the files themselves, so another spelling of the same path is caught too. An output
    // that does not exist yet sets ec and compares as different instead of throwing.
    if (c.output && std::filesystem::equivalent(c.file, *c.output, ec))
        throw BadCommand("выход «" + *c.output + "» — сам файл детализации; укажите другой файл.");
    return c;
}

}  // namespace

namespace {

// The form of a word that goes with the number n.
const char* formFor(std::uint64_t n, const char* one, const char* few, const char* many) {
    // The teens are tested first, because they break the rule of the last digit: 11 and 112 take
    // many, while 21 takes one and 22 takes few.
    const std::uint64_t tens = n % 100, ones = n % 10;
    if (tens >= 11 && tens <= 14) return many;
    if (ones == 1) return one;
    if (ones >= 2 && ones <= 4) return few;
    return many;
}

}  // namespace

std::string counted(std::uint64_t n, const char* one, const char* few, const char* many) {
    return std::to_string(n) + " " + formFor(n, one, few, many);
}

// The noun and the verb are chosen by the same n, so they agree in number.
std::string unreadLines(std::uint64_t n) {
    return counted(n, "строка", "строки", "строк") + " " +
           formFor(n, "не прочитана", "не прочитаны", "не прочитано");
}

int runExportCommand(const std::vector<std::string>& args,
                     const std::function<void(std::string_view)>& out,
                     const std::function<void(std::string_view)>& err) {
    auto say = [&](const std::string& line) { err("zeadc: " + line + "\n"); };
    ExportRequest c;
    try {
        c = parse(args);
    } catch (const BadCommand& e) {
        say(e.what());
        return kBadCommand;
    }
    CsvOptions options;
    options.preset = c.preset;
    options.withJournal = true;  // today's rows not yet in the file too
    if (c.from) options.range.from = *c.from;
    if (c.to) options.range.to = *c.to + 1;  // the whole of its second
    CsvReport report;
    try {
        report = c.output ? exportCsvToFile(c.file, options, *c.output)
                          : exportCsv(c.file, options, out);
    } catch (const AppError& e) {
        say(e.what());
        return kFileFailed;
    }
    // Unread lines and a changed file are only told: the CSV has been written, and the status
    // remains 0.
    if (report.read.unread > 0) say(unreadLines(report.read.unread) + ".");
    if (report.read.changed)
        say("файл менялся во время чтения: выгружено то, что было в нём при открытии.");
    return 0;
}

}  // namespace zeadc

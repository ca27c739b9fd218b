/*
 * Turns moments of the system clock into local calendar fields, and those fields into text.
 * SystemClock::now() gets its fields from localTimeOf(); formatDateTime() and appendIsoTime()
 * write such fields out, and dayOfDailyFileName() goes the other way, from a file name to a date.
 * Weekdays run from 1 for Sunday to 7 for Saturday throughout. The functions share no state, and
 * the formatters do not check the ranges of the fields they get.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace zeadc {

namespace {
// Keeps the last two digits: 2027 gives "27" and 5 gives "05". Meant for values that are not
// negative.
std::string twoDigits(int v) {
    std::string s = std::to_string(v % 100);
    return s.size() < 2 ? "0" + s : s;
}

bool startsWith(std::string_view text, std::size_t at, std::string_view token) {
    return text.substr(at, token.size()) == token;
}
}  // namespace

int weekdayOf(int year, int month, int day) {
    // Sakamoto's method: 0 = Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. For 1 January 2000 the year becomes 1999, the sum is 1999 + 499 - 19 +
    // 4 + 0 + 1 = 2484, its remainder by 7 is 6, and the result is 7, Saturday. The month must be
    // 1..12, as it indexes the table.
    if (month < 3) year -= 1;
    const int w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    return w + 1;
}

std::string formatDateTime(std::string_view pattern, const DateTime& when) {
    std::string out;
    // Literals, years, "nn" and "ss" leave the flag set, so the ":" in "hh:mm" does no harm; "dd"
    // and "mm" clear it. In "hh:mm dd.mm" the first "mm" is minutes and the second the month.
    bool afterHour = false;  // "mm" right after an hour means minutes
    for (std::size_t i = 0; i < pattern.size();) {
        // Must be tested before "yy", which would otherwise match twice and write the short year
        // two times.
        if (startsWith(pattern, i, "yyyy")) {
            out += std::to_string(when.year);
            i += 4;
        } else if (startsWith(pattern, i, "yy")) {
            out += twoDigits(when.year);
            i += 2;
        } else if (startsWith(pattern, i, "dd")) {
            out += twoDigits(when.day);
            i += 2;
            afterHour = false;
        } else if (startsWith(pattern, i, "mm")) {
            out += twoDigits(afterHour ? when.minute : when.month);
            i += 2;
            afterHour = false;
        } else if (startsWith(pattern, i, "nn")) {
            out += twoDigits(when.minute);
            i += 2;
        } else if (startsWith(pattern, i, "hh")) {
            out += twoDigits(when.hour);
            i += 2;
            afterHour = true;
        } else if (startsWith(pattern, i, "ss")) {
            out += twoDigits(when.second);
            i += 2;
        } else {
            // ":" is the time separator, which is ":" in the interface's locale.
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

std::optional<DateTime> dayOfDailyFileName(std::string_view name, std::string_view prefix,
                                           std::string_view suffix) {
    constexpr std::size_t kDateSize = 8;  // mm.dd.yy
    // The exact length is checked first, so the substr() calls after it stay within the name.
    if (name.size() != prefix.size() + kDateSize + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view date = name.substr(prefix.size(), kDateSize);
    int part[3] = {};  // month, day, year
    for (std::size_t i = 0; i < 3; ++i) {
        const char a = date[i * 3], b = date[i * 3 + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        // The dots stand at 2 and 5. The year has none after it, and index 8 would be past the end
        // of the date.
        if (i < 2 && date[i * 3 + 2] != '.') return std::nullopt;
        part[i] = (a - '0') * 10 + (b - '0');
    }
    // Also keeps the month within the table that weekdayOf() indexes.
    if (part[0] < 1 || part[0] > 12 || part[1] < 1 || part[1] > 31) return std::nullopt;
    DateTime d;
    d.year = 2000 + part[2], d.month = part[0], d.day = part[1];
    d.weekday = weekdayOf(d.year, d.month, d.day);
    return d;
}

void appendIsoTime(std::string& out, const DateTime& local, long offsetSeconds) {
    const auto two = [&](long v) {
        out += static_cast<char>('0' + v / 10 % 10);
        out += static_cast<char>('0' + v % 10);
    };
    out += std::to_string(local.year);
    out += '-';
    two(local.month);
    out += '-';
    two(local.day);
    out += 'T';
    two(local.hour);
    out += ':';
    two(local.minute);
    out += ':';
    two(local.second);
    out += '.';
    // The hundreds digit goes first and two() adds the rest: 7 ms becomes "007".
    out += static_cast<char>('0' + local.millisecond / 100 % 10);
    two(local.millisecond % 100);
    out += offsetSeconds < 0 ? '-' : '+';
    // The sign is already written, so the division works on the size alone: -12600 seconds gives
    // "-03:30".
    const long offset = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    two(offset / 3600);
    out += ':';
    two(offset / 60 % 60);
}

DateTime localTimeOf(std::chrono::system_clock::time_point moment, long* offsetSeconds) {
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    // Fills our own buffer, where localtime() would share a static one between threads.
    localtime_r(&t, &local);
    DateTime d;
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec;
    d.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count() %
        1000);
    // tm_wday counts from 0 for Sunday, as tm_mon counts from 0 for January.
    d.weekday = local.tm_wday + 1;
    if (offsetSeconds) *offsetSeconds = local.tm_gmtoff;
    return d;
}

DateTime SystemClock::now() const {
    return localTimeOf(std::chrono::system_clock::now());
}

}  // namespace zeadc

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zeadc {

struct DateTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 7;  // 1 = Sunday .. 7 = Saturday (1 January 2000 was a Saturday)
};

// The date-time patterns the program writes: "dd", "mm" (month, or minutes after "hh"),
// "yy", "yyyy", "hh", "nn" (minutes), "ss", and literal characters; ":" is the time separator.
std::string formatDateTime(std::string_view pattern, const DateTime& when);

// Weekday number for a date, Sunday = 1.
int weekdayOf(int year, int month, int day);

// The day a daily file's name gives, prefix + "mm.dd.yy" + suffix as the program forms it
// (month first), its weekday included; nothing for another name.
std::optional<DateTime> dayOfDailyFileName(std::string_view name, std::string_view prefix,
                                           std::string_view suffix);

// ISO 8601 with milliseconds and the offset from UTC: "2027-01-03T08:30:00.123+03:00".
void appendIsoTime(std::string& out, const DateTime& local, long offsetSeconds);

// The local time of a moment of the system clock, and its offset from UTC in seconds.
DateTime localTimeOf(std::chrono::system_clock::time_point moment, long* offsetSeconds = nullptr);

class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The local time of the machine.
class SystemClock final : public Clock {
  public:
    DateTime now() const override;
};

// A clock that tests set by hand.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(DateTime when = {}) : when_(when) {}
    DateTime now() const override { return when_; }
    void set(const DateTime& when) { when_ = when; }

  private:
    DateTime when_;
};

}  // namespace zeadc

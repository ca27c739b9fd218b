#pragma once

#include "platform/Clock.h"

namespace zeadc::test {

// A moment on a day, with that day's weekday; noon unless the hour is given.
inline DateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return DateTime{year, month, day, hour, minute, second, 0, weekdayOf(year, month, day)};
}

}  // namespace zeadc::test

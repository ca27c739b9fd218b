#pragma once

// The rows of a measured day: one day of 2008, every reading the same, so that each row
// has the size of a real one.

#include <string>

#include "detail_log/DetailFile.h"
#include "platform/Conversions.h"
#include "platform/Text.h"

namespace zeadc::bench {

inline DateTime secondOfDay(int s) {
    return DateTime{2008, 3, 15, s / 3600, (s / 60) % 60, s % 60, 0, 7};
}

// The row of that second as it stands on disk (Windows-1251).
inline std::string rowAt(int s) {
    DetailReadings r;
    for (int k = 0; k < kDetailValues; ++k) r.channels[k] = r.formulas[k] = "3,14159";
    r.fullScale = "10";
    return utf8ToCp1251(detailRow(secondOfDay(s), r));
}

}  // namespace zeadc::bench

#pragma once

// Day files as the detail writer leaves them, made from rows written by its own rules.

#include <string>
#include <vector>

#include "detail_log/DetailChanges.h"
#include "detail_log/DetailFile.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/Dates.h"

namespace zeadc::test {

inline const std::string kDayName = "Детализация_03.15.08.txt";

struct RowSpec {
    int second = 0;
    std::string value = "1";  // every channel and formula
    std::string fullScale = "5";
    int outputs = 0;  // bit k: output k + 1
};

// The row the writer writes (Windows-1251).
inline std::string writerRow(const RowSpec& r) {
    DetailReadings readings;
    for (int k = 0; k < kDetailValues; ++k) readings.channels[k] = readings.formulas[k] = r.value;
    readings.fullScale = r.fullScale;
    for (int k = 0; k < kDetailOutputs; ++k) readings.outputs[k] = (r.outputs >> k) & 1;
    return utf8ToCp1251(
        detailRow(at(2008, 3, 15, r.second / 3600, r.second / 60 % 60, r.second % 60), readings));
}

// A file of runs: each run's rows oldest first, the runs oldest first, closed each one.
inline std::string dayFile(const std::vector<std::vector<std::string>>& runs,
                           bool lastOpen = false) {
    std::string out;
    for (const std::string& l : detailHeaderOnDisk(at(2008, 3, 15))) out += l + "\r\n";
    std::vector<std::string> body;  // newest first
    for (std::size_t r = runs.size(); r-- > 0;) {
        if (!(lastOpen && r + 1 == runs.size())) body.push_back(separatorLine());
        for (std::size_t i = runs[r].size(); i-- > 0;) body.push_back(runs[r][i]);
    }
    body.push_back(separatorLine());
    for (const std::string& l : body) out += l + "\r\n";
    return out;
}

}  // namespace zeadc::test

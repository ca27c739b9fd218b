/*
 * Gives the detail log tests a working directory, measurement state, clock and log that belong to
 * one test alone. A test sets the clock and state, calls tick or the log itself, and compares
 * lines() with header, rowAt and separatorLine. Errors the log reports collect in reported, and
 * the recording and measuring flags are read through callbacks, so a test can flip them while the
 * log is alive.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "detail_log/DetailLog.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/Dates.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {

// A detail log on a fixed clock in a fresh working directory, its writer without rest.
class DetailLogFixture : public ::testing::Test {
  protected:
    // Without the log the test process has no second thread (to fork from).
    explicit DetailLogFixture(bool withLog = true) {
        setDecimalSeparator(',');
        clock.set(at(2008, 3, 15));
        for (int k = 0; k < kChannels; ++k) state.ChannelEdit[k].setText("1");
        if (withLog)
            log_.emplace(
                state, clock,
                DetailLog::Sources{[this] { return recording; }, [this] { return measuring; }},
                [this](const std::string& m) { reported.push_back(m); },
                DetailWriter::Options{.restFactor = 0.0,
                                      .retryRest = std::chrono::milliseconds(0)});
    }
    // Usable only when the fixture was built with a log; otherwise the optional is empty and this
    // is undefined behaviour.
    DetailLog& log() { return *log_; }

    // Log, then wait for the writer.
    void tick() {
        log().Log();
        log().flush();
    }
    std::string today() const { return detailFileName(clock.now()); }
    // The file's lines, checking that every one ends in CR LF.
    std::vector<std::string> lines(const std::string& path) const {
        const std::string bytes = readWholeFile(path);
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", start);
            // The unfinished piece is reported and left out of the result, and the loop ends since
            // no further line end exists.
            if (end == std::string::npos) {
                ADD_FAILURE() << "last line without CR LF";
                break;
            }
            const std::string line = bytes.substr(start, end - start);
            // The search stops only at the pair, so a lone CR or LF would still be inside the
            // line.
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF";
            out.push_back(cp1251ToUtf8(line));
            start = end + 2;
        }
        return out;
    }
    std::vector<std::string> lines() const { return lines(today()); }
    void writeLines(const std::string& path, const std::vector<std::string>& text) {
        std::string bytes;
        for (const auto& l : text) bytes += utf8ToCp1251(l) + "\r\n";
        writeFileAtomic(path, bytes);
    }
    static std::vector<std::string> header(const DateTime& day) {
        const auto h = detailHeader(day);
        return {h.begin(), h.end()};
    }
    // Reads the state as it is now, whatever time is passed, so take the expected row before
    // changing a field. It uses detailRow itself and therefore checks where rows go, not how they
    // are formatted.
    std::string rowAt(const DateTime& t) const {
        DetailReadings r;
        for (int k = 0; k < kChannels; ++k) {
            r.channels[k] = state.ChannelEdit[k].text();
            r.formulas[k] = state.FormulaValue[k];
        }
        r.fullScale = state.FullScaleEdit.text();
        for (int k = 0; k < kOutputs; ++k) r.outputs[k] = state.OutputOn[k];
        return detailRow(t, r);
    }
    std::string row() const { return rowAt(clock.now()); }

    TempWorkDir dir;
    MeasurementState state;
    FixedClock clock;
    bool recording = true;
    bool measuring = true;
    std::vector<std::string> reported;
    // Declared last so that it is destroyed first, while the state, clock, flags and list its
    // callbacks use still exist.
    std::optional<DetailLog> log_;
};

}  // namespace zeadc::test

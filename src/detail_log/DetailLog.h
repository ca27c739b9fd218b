#pragma once

// The detail log's work on the GUI thread: the detail tick (Log), closing a block of
// rows, and the waits that "Стоп", recording off, a new day and exit make for what is
// still pending. Day files are touched only by the writer thread (the journals a crash
// left are read once, when the log is made); the GUI thread only posts the changes and
// reports the writer's failures.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/MeasurementState.h"
#include "detail_log/DetailWriter.h"
#include "platform/Clock.h"

namespace zeadc {

class DetailLog {
  public:
    struct Sources {
        // The recording switch is on.
        std::function<bool()> recordingOn;
        // A measurement timer (device or emulation) is enabled.
        std::function<bool()> measuring;
    };
    using Report = std::function<void(const std::string&)>;

    DetailLog(MeasurementState& state, const Clock& clock, Sources sources, Report report,
              DetailWriter::Options options = {});
    // Stores what is pending before the program ends; a failure can only be told on stderr.
    ~DetailLog();
    DetailLog(const DetailLog&) = delete;
    DetailLog& operator=(const DetailLog&) = delete;

    // One detail tick: a row while recording is on and measurement runs, the block
    // closed while recording is off. Throws ConversionError for a field that is not a
    // number; the file is then only made when missing.
    void Log();
    // Puts the separator on top of today's block unless line 6 is one already.
    void CloseDetailBlock();
    // Puts the separator on top whatever line 6 holds.
    void CloseDetailBlockUnchecked();
    // Waits until what is pending is on disk or its write failed; a failure is reported.
    bool flush();
    // Shows the failures of the writes since the last call.
    void reportWriteErrors();

    DetailWriter& writer() { return writer_; }

  private:
    // The block closed while recording is off; once closed, it is closed again (which
    // looks at the file) only in a later second, or after any other change.
    void closeWhileOff();
    void post(DetailChange change);
    // The day's file name and header, made once a day rather than at every tick.
    struct Day {
        int year = 0, month = 0, day = 0;
        std::string path;
        std::shared_ptr<const DetailHeaderLines> header;
    };
    const Day& dayOf(const DateTime& now);

    MeasurementState& state_;
    const Clock& clock_;
    Sources sources_;
    Report report_;
    std::string lastPath_;
    struct Closed {
        std::string path;
        int second = 0;  // of the day
    };
    std::optional<Closed> closedWhileOff_;
    Day day_;
    DetailWriter writer_;  // last: its thread stops before the rest goes
};

}  // namespace zeadc

/*
 * Turns ticks and block closings into changes for the writer. Log builds a row from the
 * measurement state, or closes the block while recording is off; both ways, like the two public
 * closing methods, take the path from dayOf and end in post. post flushes when the path changes
 * and forgets the last closing made while off. Write failures come back through reportWriteErrors,
 * at the next tick or flush.
 */
#include "detail_log/DetailLog.h"

#include <cstdio>
#include <stdexcept>

#include "platform/Text.h"

namespace zeadc {

DetailLog::DetailLog(MeasurementState& state, const Clock& clock, Sources sources, Report report,
                     DetailWriter::Options options)
    : state_(state),
      clock_(clock),
      sources_(std::move(sources)),
      report_(std::move(report)),
      writer_(options) {
    // Its links are given once, here: one missing stops start-up rather than a tick.
    if (!sources_.recordingOn || !sources_.measuring || !report_)
        throw std::logic_error("detail log made without its recording switch, timers or report");
}

DetailLog::~DetailLog() {
    // Goes to the writer directly, because flush() would call report_.
    if (writer_.flush()) return;
    for (const std::string& message : writer_.takeErrors())
        std::fprintf(stderr, "%s\n", message.c_str());
}

void DetailLog::Log() {
    reportWriteErrors();
    if (!sources_.recordingOn()) {
        closeWhileOff();
        return;
    }
    if (!sources_.measuring()) return;

    const DateTime now = clock_.now();
    const Day& day = dayOf(now);
    DetailChange change;
    change.path = day.path;
    DetailReadings readings;
    // kChannels and kOutputs index arrays sized by kDetailValues and kDetailOutputs, so they must
    // not exceed those.
    for (int k = 0; k < kChannels; ++k) {
        readings.channels[k] = state_.ChannelEdit[k].text();
        readings.formulas[k] = state_.FormulaValue[k];
    }
    readings.fullScale = state_.FullScaleEdit.text();
    for (int k = 0; k < kOutputs; ++k) readings.outputs[k] = state_.OutputOn[k];
    try {
        change.line = utf8ToCp1251(detailRow(now, readings));
    } catch (...) {
        // The tick ends at the conversion, after the file was made when missing.
        change.kind = DetailChange::Kind::Create;
        post(std::move(change));
        throw;
    }
    change.kind = DetailChange::Kind::Row;
    change.header = day.header;
    post(std::move(change));
}

void DetailLog::CloseDetailBlock() {
    DetailChange change;
    change.kind = DetailChange::Kind::CloseBlock;
    change.path = dayOf(clock_.now()).path;
    post(std::move(change));
}

void DetailLog::closeWhileOff() {
    const DateTime now = clock_.now();
    const int second = (now.hour * 60 + now.minute) * 60 + now.second;
    const std::string& path = dayOf(now).path;
    // At 13:05:07 second is 47107, and further ticks within it post nothing. The path is compared
    // too, since the same second comes again on another day.
    if (closedWhileOff_ && closedWhileOff_->second == second && closedWhileOff_->path == path)
        return;
    DetailChange change;
    change.kind = DetailChange::Kind::CloseBlock;
    change.path = path;
    post(std::move(change));
    // Set after post, which clears it.
    closedWhileOff_ = Closed{path, second};
}

void DetailLog::CloseDetailBlockUnchecked() {
    DetailChange change;
    change.kind = DetailChange::Kind::CloseBlockUnchecked;
    change.path = dayOf(clock_.now()).path;
    post(std::move(change));
}

bool DetailLog::flush() {
    const bool ok = writer_.flush();
    reportWriteErrors();
    return ok;
}

void DetailLog::reportWriteErrors() {
    for (const std::string& message : writer_.takeErrors()) report_(message);
}

void DetailLog::post(DetailChange change) {
    // The day before is finished on disk before the new day's file is begun.
    if (!lastPath_.empty() && change.path != lastPath_) flush();
    lastPath_ = change.path;
    closedWhileOff_.reset();
    writer_.post(std::move(change));
}

const DetailLog::Day& DetailLog::dayOf(const DateTime& now) {
    // day_ starts with zeros, which no real date matches, so the first call fills it. The returned
    // reference shows the new day once a later call crosses midnight.
    if (now.day != day_.day || now.month != day_.month || now.year != day_.year) {
        day_.year = now.year, day_.month = now.month, day_.day = now.day;
        day_.path = detailFileName(now);
        // A new header object is made rather than the old one altered, because rows already posted
        // may share it.
        day_.header = std::make_shared<const DetailHeaderLines>(detailHeaderOnDisk(now));
    }
    return day_;
}

}  // namespace zeadc

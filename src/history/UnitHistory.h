#pragma once

// The history window: the day files of the working folder, newest day first, and the chosen
// day as a chart of the five channels (the formulas and the outputs on demand) to zoom, pan
// and read under a cursor; today's file follows its new rows, the journal's included. Its
// data goes out to CSV; its picture is saved and printed the way the chart's is. Files are
// read and written on a thread of their own, with progress and a way to cancel.
//
// The window holds what the chart shows; the front end draws it (drawReduced) and passes on
// the operator's zooms, pans and cursor. The events of the day's journal are marked under
// the time axis: today's as the journal notes them, another day's from its journal file.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/ChartRaster.h"
#include "history/CsvExport.h"
#include "history/DayEvents.h"
#include "history/DayHistory.h"
#include "history/HistoryJob.h"
#include "platform/Observers.h"
#include "platform/Picture.h"
#include "window/Declarations.h"
#include "window/Window.h"

namespace zeadc {

struct DayFileEntry {
    std::string path;
    DateTime day;
    std::uint64_t size = 0;
    std::string label;  // "15.03.2008  10,7 МБ"
};

// The detail files of a folder, newest day first.
std::vector<DayFileEntry> listDayFiles(const std::string& folder);

// "10,7 МБ", "512 КБ", "900 байт".
std::string sizeText(std::uint64_t bytes);

class TFormHistory : public FormWindow {
  public:
    static constexpr double kDay = 86400;
    static constexpr double kNarrowest = 0.05;  // seconds across the chart at most zoom

    // maxRows: the rows held at most (fewer in tests of days larger than memory).
    explicit TFormHistory(WindowContext& ctx, std::size_t maxRows = DayHistory::kMaxRows);
    ~TFormHistory() override;

    void declare(Declarations& d) override;
    void wire() override;
    void colourUses(ColourUses&) override {}

    // The command: the window shown with the folder's files looked at again.
    void HistoryClick();

    void refreshFiles();
    const std::vector<DayFileEntry>& files() const { return files_; }
    // Reads the day in the background; the chart shows it when read.
    void openFile(const std::string& path);
    const std::string& openPath() const { return path_; }
    bool busy() const { return job_.running(); }
    double progress() const { return job_.share(); }
    // What the job under way is doing: "Чтение …", "Выгрузка …".
    const std::string& jobCaption() const { return jobCaption_; }
    void cancel() { job_.cancel(); }
    // Waits for the job under way (tests, the exit).
    void waitForJob() { job_.wait(); }

    // The front end calls this a few times a second: takes in a job that has ended, and
    // looks at today's file once in `followEvery` calls. True when the chart changed.
    bool poll();
    static constexpr int kFollowEvery = 5;

    // The rows at hand: the whole day's, or for a day larger than memory the part of it
    // read for the span shown.
    const DayHistory& rows() const { return window_ ? *window_ : *rows_; }
    // The whole day as read, with the summary of its seconds.
    const DayHistory& day() const { return *rows_; }
    // The row nearest to moment t among those at hand, when they hold that moment.
    std::optional<std::size_t> rowNear(double t) const;
    // A day larger than memory: parts are read for spans of at most this many rows.
    std::uint64_t partRows() const { return maxRows_ / 2; }
    double from() const { return from_; }
    double to() const { return to_; }
    void setSpan(double from, double to);
    // Factor below 1 zooms in, around moment `at`.
    void zoom(double factor, double at);
    void pan(double seconds);
    // The day's rows across the chart (the whole day when there are none).
    void wholeDay();
    bool following() const { return following_; }

    // Switches: channels 1..5 (series 0..4), the formulas, the outputs.
    bool channelShown(int channel) const { return channels_[static_cast<std::size_t>(channel)]; }
    void showChannel(int channel, bool on) { channels_[static_cast<std::size_t>(channel)] = on; }
    bool formulasShown() const { return formulas_; }
    void showFormulas(bool on) { formulas_ = on; }
    bool outputsShown() const { return outputs_; }
    void showOutputs(bool on) { outputs_ = on; }
    // The journal's events under the time axis.
    bool eventsShown() const { return events_; }
    void showEvents(bool on) { events_ = on; }

    // The events of the day shown, as marks; none for a day without a journal.
    const std::vector<EventMark>& marks() const { return marks_; }
    // The event nearest to moment t within `within` seconds, as "hh:mm:ss  text", while the
    // events are shown.
    std::optional<std::string> eventAt(double t, double within) const;

    // What the chart of that size shows now: its span, scale, colours and switches.
    ChartView chartView(int width, int valueHeight, int laneHeight) const;
    static std::uint32_t formulaColour(int formula);
    static std::uint32_t outputColour(int output);

    struct Readout {
        std::string time;  // "12:34:56,250"
        int run = 0;
        std::array<std::string, kHistoryValues> values;  // channels, then formulas
        std::array<bool, kHistoryOutputs> outputs{};
    };
    // The row nearest to moment t.
    std::optional<Readout> readoutAt(double t) const;
    // A line under the chart: what was read, what could not be, what the last job said.
    const std::string& status() const { return status_; }

    // Asks for a file name and writes the day (or the span shown) as CSV in the background.
    void exportCsv(CsvPreset preset, bool spanOnly);
    void exportCsvTo(const std::string& outPath, CsvPreset preset, bool spanOnly);
    // The chart's picture, as the front end drew it, saved as a bitmap or printed.
    void savePicture(const Picture& picture);
    void printPicture(const Picture& picture);

  private:
    struct Loaded {
        std::unique_ptr<DayHistory> rows;
        std::optional<std::vector<EventMark>> marks;  // another day's, read with it
        std::optional<std::string> marksError;
        DayReadReport report;
        std::optional<std::string> error;
        std::string path;
        bool reload = false;
        bool part = false;
    };
    void startReading(const std::string& path, bool reload);
    // Reads the day (or, with cover, the part of it that holds those moments) on the job's
    // thread; poll takes it in.
    void readInBackground(const std::string& path, DayReadOptions options, bool reload,
                          std::optional<std::pair<double, double>> cover,
                          std::optional<DateTime> marksDay = std::nullopt);
    // For a day larger than memory: the rows of the span shown, when it is not too long.
    void readSpanWhenDue();
    double firstTime() const;
    double lastTime() const;
    void takeLoaded();
    void lookAtToday();
    std::string watchSignature() const;
    void clampSpan();
    bool showsToday() const;
    // The marks of the day just read: today's from the journal, another day's as read.
    void takeMarks(std::optional<std::vector<EventMark>> read);
    // Today's events noted since the marks were taken, added to them.
    void takeTodaysEvents();

    WindowContext& ctx_;
    std::size_t maxRows_;
    std::vector<DayFileEntry> files_;
    std::string path_;
    std::string shownPath_;     // the file the rows at hand are of
    bool partsFailed_ = false;  // a part of the day shown could not be read
    std::unique_ptr<DayHistory> rows_;
    std::unique_ptr<DayHistory> window_;
    DayReadReport report_;
    double from_ = 0, to_ = kDay;
    bool following_ = false;
    std::array<bool, 5> channels_{true, true, true, true, true};
    bool formulas_ = false;
    bool outputs_ = false;
    bool events_ = true;
    std::vector<EventMark> marks_;
    bool marksToday_ = false;      // the marks follow the journal's today
    std::size_t todaysTaken_ = 0;  // of the journal's events of today
    bool marksChanged_ = false;
    Subscription eventsAdded_;
    std::string status_;
    std::string jobCaption_;
    std::string signature_;  // of today's file and journals when last read
    int polls_ = 0;

    std::mutex loadedMutex_;
    std::optional<Loaded> loaded_;
    std::optional<std::string> exportMessage_;
    HistoryJob job_;  // last: stopped before what it uses goes
};

}  // namespace zeadc

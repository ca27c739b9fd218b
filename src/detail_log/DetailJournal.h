#pragma once

// The journal of a day's detail file: a hidden file beside it to which every change is
// appended as it is made, so that it is on disk long before the day file is rewritten.
//
// Name: "." + the day file's name + ".journal." + a generation number, for example
// ".Детализация_03.15.08.txt.journal.1". A new generation is begun whenever the day file
// is being rewritten, so records made meanwhile are not in the same file as the ones the
// rewrite takes; the generations of a day are read in number order.
//
// Content: one record a line, ending in LF:
//   <crc> <kind>[ <data>]
// crc: eight lower-case hex digits, the CRC-32 of everything after the space behind it;
// kind: "R" a row (data: the row, Windows-1251), "C" a block closed, "U" a block closed
// without looking, "N" the file made when missing, "M" a rewrite (data: the identity of
// the day file it put in place, "device inode size mtime-ns"). A line without its LF or
// whose CRC does not match (a record torn by a crash) is skipped.
//
// "M" is written, and synced, before the day file is renamed into place, and names that
// file. At the next start, every record before the last "M" that names the day file as
// it stands is in that file already; only the records after it are merged again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detail_log/DetailChanges.h"
#include "platform/Files.h"

namespace zeadc {

struct JournalRecord {
    enum class Kind { Change, Merged };
    Kind kind = Kind::Change;
    DetailChange change;  // Change: its kind and line (path and header are the file's)
    FileIdentity merged;  // Merged: the day file put in place (its change time unused)
};

struct ParsedJournal {
    std::vector<JournalRecord> records;
    std::uint64_t validEnd = 0;  // where the last whole record ends
    std::size_t skipped = 0;     // torn or damaged lines
};

std::string journalRecord(const DetailChange& change);
std::string journalMergedRecord(const FileIdentity& written);
ParsedJournal parseJournal(std::string_view bytes);

// The journal of generation gen of the day file path.
std::string journalName(const std::string& dayPath, std::uint64_t gen);
// The day file and generation of a journal's name, when it is one.
struct JournalName {
    std::string dayPath;
    std::uint64_t gen = 0;
};
std::optional<JournalName> parseJournalName(const std::string& name);

// The day a detail file's name gives ("Детализация_mm.dd.yy.txt"), and its header,
// Windows-1251.
std::optional<DateTime> dayOfDetailName(const std::string& dayPath);
std::optional<DetailHeaderLines> headerOfDetailFile(const std::string& dayPath);

// Whether a rewrite put the file of identity `now` in place: all but the change time agree.
bool sameVersion(const FileIdentity& written, const FileIdentity& now);

}  // namespace zeadc

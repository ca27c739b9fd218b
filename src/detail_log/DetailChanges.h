#pragma once

// The changes the program makes to a day's detail file, and the one rule that applies
// them: the part of a file they can touch (the header, line 6) in, the new start of the
// file out. Only the start of a file is ever changed, so the rest (the body, from line 6
// on) is either kept as it was or dropped.

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "detail_log/DetailFile.h"

namespace zeadc {

using DetailHeaderLines = std::array<std::string, kDetailHeaderLines>;

// The header of the day's file as its bytes stand on disk (Windows-1251).
DetailHeaderLines detailHeaderOnDisk(const DateTime& day);

// One change to a day's file, in the order the program made it. Lines are Windows-1251
// text without their line end.
struct DetailChange {
    enum class Kind {
        // Makes the file when it is missing, replaces a file of fewer than six lines by a
        // fresh header and separator, restores the header and inserts line at index 6.
        Row,
        // Inserts the separator at index 6 when the file has more than six lines and
        // line 6 is not the separator already. Nothing when the file is missing.
        CloseBlock,
        // The same without looking at line 6.
        CloseBlockUnchecked,
        // Makes an empty file when it is missing.
        Create,
    };
    Kind kind = Kind::Row;
    std::string path;
    // The header of the file's day (Row only).
    std::shared_ptr<const DetailHeaderLines> header;
    std::string line;  // Row: the row
};

// The start of a day's file as it stands: all that a change reads.
struct DetailHead {
    bool exists = false;
    std::vector<std::string> head;     // lines 0..5, fewer when the file is shorter
    std::optional<std::string> line6;  // the first line below the header
};

// The file after the changes: head, then top (inserted at line 6, newest first), then the
// old body from line 6 on when keepBody.
struct DetailEdit {
    bool exists = false;
    std::vector<std::string> head;
    std::deque<std::string> top;
    bool keepBody = false;
    // False when the changes leave the file as it was: it is not written again.
    bool changed = false;

    // The line 6 of the new file, null when it has none.
    const std::string* line6(const DetailHead& base) const;
};

DetailEdit applyDetailChanges(const DetailHead& base, std::span<const DetailChange* const> changes);

}  // namespace zeadc

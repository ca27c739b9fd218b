/*
 * Feeds applyDetailChanges small files built from tokens and compares the edit with the file
 * expected after it. The old lines are split into the header part and the first line below it,
 * which is what a DetailHead holds here, and the changes are handed over in posting order. The
 * edit comes back in pieces, so the test joins head, top and, when keepBody is set, the old body
 * before comparing. Whether the file changed and exists is checked first, since a missing file has
 * no lines to compare.
 */
#include <gtest/gtest.h>

#include <optional>

#include "detail_log/DetailChanges.h"
#include "support/Dates.h"

namespace zeadc {
namespace {

using V = std::vector<std::string>;

// A case: the file before (null: missing), the changes, the file after. Line tokens: "H"
// the six header lines, "h" the header with its date line changed by hand, "S" the
// separator, "R<n>" a row, anything else a line as it stands. Changes: "R<n>" a row,
// "C" a block closed, "U" closed without looking, "N" made when missing.
struct ApplyCase {
    const char* name;
    std::optional<V> before;
    V changes;
    std::optional<V> after;
    bool changed;
};

DateTime day() {
    return test::at(2008, 3, 15);
}

// Only the first letter marks a row, so "R12" gives "row 12". With the six header lines just
// appended, the fourth from the end is index 2, the date line, wherever "h" stands among the
// tokens.
V expand(const V& tokens) {
    const DetailHeaderLines header = detailHeaderOnDisk(day());
    V out;
    for (const std::string& t : tokens) {
        if (t == "H" || t == "h") {
            out.insert(out.end(), header.begin(), header.end());
            if (t == "h") out[out.size() - 4] = "14.03.08 | by hand";
        } else if (t == "S") {
            out.push_back(separatorLine());
        } else {
            out.push_back(t[0] == 'R' ? "row " + t.substr(1) : t);
        }
    }
    return out;
}

class ApplyDetailChangesTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyDetailChangesTest, LinesAndChangesInLinesOut) {
    const ApplyCase& c = GetParam();
    DetailHead base;
    V lines;
    if (c.before) {
        lines = expand(*c.before);
        base.exists = true;
        // Stops at six lines or at the file's end: "a", "b", "c" gives a head of three and no
        // line6.
        for (std::size_t i = 0; i < lines.size() && i < kDetailHeaderLines; ++i)
            base.head.push_back(lines[i]);
        if (lines.size() > kDetailHeaderLines) base.line6 = lines[kDetailHeaderLines];
    }
    const auto header = std::make_shared<const DetailHeaderLines>(detailHeaderOnDisk(day()));
    std::vector<DetailChange> changes;
    for (const std::string& t : c.changes) {
        DetailChange change;
        change.kind = t == "C"   ? DetailChange::Kind::CloseBlock
                      : t == "U" ? DetailChange::Kind::CloseBlockUnchecked
                      : t == "N" ? DetailChange::Kind::Create
                                 : DetailChange::Kind::Row;
        change.header = header;
        // For "C", "U" and "N" the line is the bare letter, which would show in the result if a
        // change other than a row wrote its line.
        change.line = expand({t})[0];
        changes.push_back(change);
    }
    // Taken only once changes is complete, because a growing vector moves its elements and would
    // leave the pointers dangling.
    std::vector<const DetailChange*> pointers;
    for (const DetailChange& change : changes) pointers.push_back(&change);

    const DetailEdit edit = applyDetailChanges(base, pointers);
    EXPECT_EQ(edit.changed, c.changed);
    ASSERT_EQ(edit.exists, c.after.has_value());
    if (!c.after) return;
    V result = edit.head;
    result.insert(result.end(), edit.top.begin(), edit.top.end());
    // The old body starts after the sixth line, so keepBody may be set only when the old file had
    // at least six lines.
    if (edit.keepBody) result.insert(result.end(), lines.begin() + kDetailHeaderLines, lines.end());
    EXPECT_EQ(result, expand(*c.after));
    const std::string* sixth = edit.line6(base);
    // Index 6 is the first line below the header; with six lines or fewer there is none, and line6
    // must return null.
    EXPECT_EQ(sixth ? std::optional<std::string>(*sixth) : std::nullopt,
              result.size() > kDetailHeaderLines ? std::optional(result[6]) : std::nullopt);
}

// In RunsBetweenCloses the body starts as S. R1 goes above it, C adds S, R2 and R3 go on top in
// turn, the next C adds S, and the last C finds a separator there already and adds nothing: S R3
// R2 S R1 S.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyDetailChangesTest,
    ::testing::Values(
        ApplyCase{"RowMakesAMissingFile", std::nullopt, {"R1"}, V{"H", "R1", "S"}, true},
        ApplyCase{"CloseLeavesAMissingFileMissing", std::nullopt, {"C", "U"}, std::nullopt, false},
        ApplyCase{"CreateMakesAnEmptyFile", std::nullopt, {"N", "N"}, V{}, true},
        ApplyCase{"CreateLeavesAFileAsItIs", V{"H", "R1", "S"}, {"N"}, V{"H", "R1", "S"}, false},
        ApplyCase{"AnEmptyFileGetsAFreshHeader", V{}, {"R1", "R2"}, V{"H", "R2", "R1", "S"}, true},
        ApplyCase{"AShortFileIsDropped", V{"a", "b", "c"}, {"R1"}, V{"H", "R1", "S"}, true},
        ApplyCase{
            "HeaderOnlyGetsRowsWithoutSeparator", V{"H"}, {"R1", "R2"}, V{"H", "R2", "R1"}, true},
        ApplyCase{"RowsGoOnTopNewestFirst",
                  V{"H", "R1", "S"},
                  {"R2", "R3"},
                  V{"H", "R3", "R2", "R1", "S"},
                  true},
        ApplyCase{"HeaderRestoredByARow", V{"h", "X", "S"}, {"R1"}, V{"H", "R1", "X", "S"}, true},
        ApplyCase{"CloseLeavesTheHeaderAsItIs", V{"h", "X"}, {"C"}, V{"h", "S", "X"}, true},
        ApplyCase{
            "CloseOnceOnTopOfARun", V{"H", "R1", "S"}, {"C", "C"}, V{"H", "S", "R1", "S"}, true},
        ApplyCase{"CloseOnAClosedBlockChangesNothing",
                  V{"H", "S", "R1", "S"},
                  {"C"},
                  V{"H", "S", "R1", "S"},
                  false},
        ApplyCase{"UncheckedCloseStacksSeparators",
                  V{"H", "S", "R1", "S"},
                  {"U", "U"},
                  V{"H", "S", "S", "S", "R1", "S"},
                  true},
        ApplyCase{"CloseOnAHeaderOnlyFileChangesNothing", V{"H"}, {"C", "U"}, V{"H"}, false},
        ApplyCase{"RunsBetweenCloses",
                  V{"H", "S"},
                  {"R1", "C", "R2", "R3", "C", "C"},
                  V{"H", "S", "R3", "R2", "S", "R1", "S"},
                  true}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace zeadc

/*
 * Turns changes to a day file into checksummed journal lines and back, and maps journal names to
 * day files. Writing goes through sealed, which puts the CRC-32 in front of the body; parseJournal
 * splits the bytes at each LF and keeps the lines whose checksum and form parseRecord accepts. A
 * parsed change carries neither path nor header, as the record does not hold them; the day file's
 * name yields the header through headerOfDetailFile. The functions keep no state between calls.
 */
#include "detail_log/DetailJournal.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace zeadc {

namespace {

constexpr std::string_view kJournalInfix = ".journal.";
constexpr std::string_view kDetailPrefix = "Детализация_";
constexpr std::string_view kDetailSuffix = ".txt";

std::uint32_t crcOf(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The zero-padded checksum always fills eight characters, so the space stands at index 8, where
// parseRecord looks for it. The body must hold no LF, since that ends the record.
std::string sealed(const std::string& body) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", crcOf(body));
    return std::string(crc) + " " + body + "\n";
}

// These letters are the stored format: they must match the cases in parseRecord, or journals
// already on disk would be skipped or misread.
char kindLetter(DetailChange::Kind kind) {
    switch (kind) {
        case DetailChange::Kind::Row:
            return 'R';
        case DetailChange::Kind::CloseBlock:
            return 'C';
        case DetailChange::Kind::CloseBlockUnchecked:
            return 'U';
        case DetailChange::Kind::Create:
            break;
    }
    return 'N';
}

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12x" stops at the x and fails, as do an empty text and a
    // number too large for the type.
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<FileIdentity> parseIdentity(std::string_view data) {
    FileIdentity id;
    std::string_view fields[4];
    for (int i = 0; i < 4; ++i) {
        const auto space = data.find(' ');
        // The first three fields must be followed by a space and the fourth must not, so both "1 2
        // 3" and "1 2 3 4 5" are refused.
        if ((space == std::string_view::npos) != (i == 3)) return std::nullopt;
        fields[i] = data.substr(0, space);
        if (i < 3) data.remove_prefix(space + 1);
    }
    if (!parseNumber(fields[0], id.device) || !parseNumber(fields[1], id.inode) ||
        !parseNumber(fields[2], id.size) || !parseNumber(fields[3], id.modifiedNs))
        return std::nullopt;
    return id;
}

std::optional<JournalRecord> parseRecord(std::string_view line) {
    // Ten is eight checksum digits, the space and one kind letter, so the body read below is never
    // empty.
    if (line.size() < 10 || line[8] != ' ') return std::nullopt;
    std::uint32_t crc = 0;
    // Fewer than eight hex digits leave the end pointer short, and the line is refused.
    if (std::from_chars(line.data(), line.data() + 8, crc, 16).ptr != line.data() + 8)
        return std::nullopt;
    const std::string_view body = line.substr(9);
    if (crcOf(body) != crc) return std::nullopt;
    // "R text" gives "text"; a lone "C" gives nothing.
    const std::string_view data = body.size() > 2 ? body.substr(2) : std::string_view();
    if (body.size() > 1 && body[1] != ' ') return std::nullopt;
    JournalRecord r;
    switch (body[0]) {
        case 'R':
            r.change.kind = DetailChange::Kind::Row;
            r.change.line = std::string(data);
            return r;
        case 'C':
            r.change.kind = DetailChange::Kind::CloseBlock;
            return r;
        case 'U':
            r.change.kind = DetailChange::Kind::CloseBlockUnchecked;
            return r;
        case 'N':
            r.change.kind = DetailChange::Kind::Create;
            return r;
        case 'M':
            // A matching checksum is not enough here: four readable numbers are needed too, else
            // the record is skipped.
            if (const auto id = parseIdentity(data)) {
                r.kind = JournalRecord::Kind::Merged;
                r.merged = *id;
                return r;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string journalRecord(const DetailChange& change) {
    std::string body(1, kindLetter(change.kind));
    // Only a row has data to store; the other kinds are a single letter.
    if (change.kind == DetailChange::Kind::Row) body += " " + change.line;
    return sealed(body);
}

std::string journalMergedRecord(const FileIdentity& written) {
    return sealed("M " + std::to_string(written.device) + " " + std::to_string(written.inode) +
                  " " + std::to_string(written.size) + " " + std::to_string(written.modifiedNs));
}

ParsedJournal parseJournal(std::string_view bytes) {
    ParsedJournal out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) {
            ++out.skipped;  // cut before its end
            break;
        }
        if (auto r = parseRecord(bytes.substr(pos, end - pos))) {
            out.records.push_back(std::move(*r));
            // Stands just past the last good record. A good line of 20 bytes and a bad one of 15
            // leave it at 20; another good 20 moves it to 55, beyond the bad line.
            out.validEnd = end + 1;
        } else {
            ++out.skipped;
        }
        // Goes on after a bad line, so one damaged record does not hide those behind it.
        pos = end + 1;
    }
    return out;
}

// "logs/a.txt" with generation 3 becomes "logs/.a.txt.journal.3", hidden and beside its day file.
std::string journalName(const std::string& dayPath, std::uint64_t gen) {
    const std::filesystem::path p(dayPath);
    const std::string name =
        "." + p.filename().string() + std::string(kJournalInfix) + std::to_string(gen);
    // A bare name stays bare, so it matches the names a folder listing gives.
    return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

std::optional<JournalName> parseJournalName(const std::string& name) {
    if (name.empty() || name[0] != '.') return std::nullopt;
    // The last infix counts, as the generation is what follows it: ".a.txt.journal.7" splits into
    // "a.txt" and "7".
    const auto infix = name.rfind(kJournalInfix);
    if (infix == std::string::npos) return std::nullopt;
    JournalName out;
    out.dayPath = name.substr(1, infix - 1);
    const std::string_view gen = std::string_view(name).substr(infix + kJournalInfix.size());
    // Eighteen digits fit in 64 bits, so the length check also rules out overflow.
    if (gen.empty() || gen.size() > 18 || !parseNumber(gen, out.gen)) return std::nullopt;
    // Keeps other hidden files out: the rest must be a day file's name with a date in it.
    if (!headerOfDetailFile(out.dayPath)) return std::nullopt;
    return out;
}

std::optional<DateTime> dayOfDetailName(const std::string& dayPath) {
    // The folder is cut off first, so paths and bare names give the same day.
    return dayOfDailyFileName(std::filesystem::path(dayPath).filename().string(), kDetailPrefix,
                              kDetailSuffix);
}

std::optional<DetailHeaderLines> headerOfDetailFile(const std::string& dayPath) {
    // The name is UTF-8, as the program forms it: "Детализация_mm.dd.yy.txt".
    const auto day = dayOfDetailName(dayPath);
    if (!day) return std::nullopt;
    return detailHeaderOnDisk(*day);
}

// All four fields must agree: a replaced file normally shows another inode, and one edited in
// place another size or time.
bool sameVersion(const FileIdentity& written, const FileIdentity& now) {
    return written.device == now.device && written.inode == now.inode && written.size == now.size &&
           written.modifiedNs == now.modifiedNs;
}

}  // namespace zeadc

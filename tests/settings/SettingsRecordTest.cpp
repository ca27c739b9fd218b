/*
 * Pins down the binary layout of the settings record, its decoding, the unit texts and the file
 * functions around it. The expected layout bytes are built here by helpers that do not use the
 * encoder, so an error made alike in encoding and decoding still shows. One marker per field
 * checks the offsets; a record with distinct values then serves the round trips, short inputs and
 * file cases. The record is 536 bytes, little-endian: 42 doubles, 49 four-byte integers and 4
 * bytes of padding.
 */
#include "settings/SettingsRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zeadc {
namespace {

// Turns pairs of hex digits into bytes, skipping spaces between pairs, so "24 40" gives two bytes.
// A pair must not be split by a space, and a single digit left at the end is dropped by the i + 1
// bound.
std::string hexBytes(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

std::string repeat(const std::string& bytes, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += bytes;
    return out;
}

// --- Layout ------------------------------------------------------------------

TEST(SettingsRecordLayout, DefaultRecordIsTheFirstWriteWithoutAFile) {
    // 10.0 as a little-endian double: the bit pattern is 0x4024000000000000, so its last two bytes
    // are the ones that are not zero.
    const std::string ten = hexBytes("00 00 00 00 00 00 24 40");
    const std::string zero8(8, '\0');
    const std::string zero4(4, '\0');
    struct Piece {
        std::size_t offset;
        std::string bytes;
    };
    // Consecutive pieces that together cover all 536 bytes.
    const std::vector<Piece> pieces = {
        {0x000, repeat(ten + zero8 + ten + zero8, 5)},                // Scale[1..5]
        {0x0A0, repeat(zero8, 5)},                                    // AlarmBandMin
        {0x0C8, repeat(ten, 5)},                                      // AlarmBandMax
        {0x0F0, repeat(ten, 6)},                                      // OnLevel
        {0x120, repeat(zero8, 6)},                                    // OffLevel
        {0x150, repeat(hexBytes("C2 00 00 00") + zero4 + zero4, 5)},  // unit "В"
        {0x18C, hexBytes("01 00 00 00 0A 00 00 00 0A 00 00 00 0A 00 00 00")},
        {0x19C, hexBytes("00 FF FF 00 00 00 FF 00 FF 00 00 00 00 FF 00 00 FF FF 00 00")},
        {0x1B0, hexBytes("1A 00 00 FF C0 C0 C0 00")},  // GridColor, BackColor
        {0x1B8, repeat(zero4, 15)},                    // offsets, speakers, tones
        {0x1F4, repeat(hexBytes("FF FF FF FF"), 6)},   // SourceChoice -1
        {0x20C, zero4},                                // RecordingOn
        {0x210, hexBytes("04 00 00 00")},              // DetailRateChoice
        {0x214, zero4},                                // padding
    };

    const std::string bytes = encodeSettings(defaultSettingsRecord());
    ASSERT_EQ(bytes.size(), kSettingsRecordSize);
    std::size_t covered = 0;
    for (const auto& piece : pieces) {
        // The sizes add up step by step, 160 + 40 + 40 gives 0x0F0 for OnLevel, so a piece of the
        // wrong length stops the test here instead of shifting all later ones.
        ASSERT_EQ(piece.offset, covered) << "pieces must be consecutive";
        EXPECT_EQ(bytes.substr(piece.offset, piece.bytes.size()), piece.bytes)
            << "at offset 0x" << std::hex << piece.offset;
        covered += piece.bytes.size();
    }
    EXPECT_EQ(covered, kSettingsRecordSize);
}

// Every field at the offset the file format gives it: a marker in one field and
// zeros everywhere else must encode to the marker's bytes at exactly that place.
struct FieldSlot {
    std::string name;
    std::size_t offset;
    std::function<void(SettingsRecord&)> setMarker;
    std::string markerBytes;
};

constexpr double kDoubleMarker = -1234.5678;
// As 32 bits this is 0x89ABCDEF, stored as EF CD AB 89: four different bytes, none of them zero,
// so a swapped or shifted byte shows. The sign bit is set as well.
constexpr std::int32_t kIntMarker = -0x76543211;

// Puts the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine. 0x18C with size 4 gives 8C 01 00 00.
std::string littleEndian(std::uint64_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// Lists the fields of the record with their offsets. The offsets are written out as numbers from
// the format rather than taken from the struct, so the compiler's layout has no say in the
// expectation.
std::vector<FieldSlot> allFieldSlots() {
    const std::string d = littleEndian(std::bit_cast<std::uint64_t>(kDoubleMarker), 8);
    const std::string n = littleEndian(static_cast<std::uint32_t>(kIntMarker), 4);
    std::vector<FieldSlot> slots;
    auto dbl = [&](std::string name, std::size_t offset,
                   std::function<double&(SettingsRecord&)> f) {
        // The inner lambda copies f, because the slot is used after this function has returned and
        // its parameters are gone.
        slots.push_back({name, offset, [f](SettingsRecord& r) { f(r) = kDoubleMarker; }, d});
    };
    auto num = [&](std::string name, std::size_t offset,
                   std::function<std::int32_t&(SettingsRecord&)> f) {
        slots.push_back({name, offset, [f](SettingsRecord& r) { f(r) = kIntMarker; }, n});
    };
    for (std::size_t c = 0; c < 5; ++c) {
        const auto s = std::to_string(c + 1);
        // Channel c, counted from 0, has four doubles in a block of 32 bytes, so LowerValue of
        // channel 3 is at 32 * 2 + 24 = 88. The accessors name their return type as a reference,
        // since a deduced one would be a copy and the marker would miss the record.
        dbl("UpperVolts" + s, 32 * c + 0,
            [c](SettingsRecord& r) -> double& { return r.Scale[c].UpperVolts; });
        dbl("LowerVolts" + s, 32 * c + 8,
            [c](SettingsRecord& r) -> double& { return r.Scale[c].LowerVolts; });
        dbl("UpperValue" + s, 32 * c + 16,
            [c](SettingsRecord& r) -> double& { return r.Scale[c].UpperValue; });
        dbl("LowerValue" + s, 32 * c + 24,
            [c](SettingsRecord& r) -> double& { return r.Scale[c].LowerValue; });
        dbl("AlarmBandMin" + s, 160 + 8 * c,
            [c](SettingsRecord& r) -> double& { return r.AlarmBandMin[c]; });
        dbl("AlarmBandMax" + s, 200 + 8 * c,
            [c](SettingsRecord& r) -> double& { return r.AlarmBandMax[c]; });
        for (std::size_t i = 0; i < 3; ++i) {
            num("UnitCode" + s + "." + std::to_string(i + 1), 336 + 12 * c + 4 * i,
                [c, i](SettingsRecord& r) -> std::int32_t& { return r.UnitCode[c][i]; });
        }
        num("ChannelColor" + s, 412 + 4 * c,
            [c](SettingsRecord& r) -> std::int32_t& { return r.ChannelColor[c]; });
        num("OffsetStep" + s, 440 + 4 * c,
            [c](SettingsRecord& r) -> std::int32_t& { return r.OffsetStep[c]; });
        num("SpeakerOn" + s, 460 + 4 * c,
            [c](SettingsRecord& r) -> std::int32_t& { return r.SpeakerOn[c]; });
        num("TonePosition" + s, 480 + 4 * c,
            [c](SettingsRecord& r) -> std::int32_t& { return r.TonePosition[c]; });
    }
    for (std::size_t k = 0; k < 6; ++k) {
        const auto s = std::to_string(k + 1);
        dbl("OnLevel" + s, 240 + 8 * k, [k](SettingsRecord& r) -> double& { return r.OnLevel[k]; });
        dbl("OffLevel" + s, 288 + 8 * k,
            [k](SettingsRecord& r) -> double& { return r.OffLevel[k]; });
        num("SourceChoice" + s, 500 + 4 * k,
            [k](SettingsRecord& r) -> std::int32_t& { return r.SourceChoice[k]; });
    }
    // These eight stand alone in the record. The first four fill 396 to 411, directly after the
    // unit codes, and the last ends at 532.
    num("PlotStep", 396, [](SettingsRecord& r) -> std::int32_t& { return r.PlotStep; });
    num("PollInterval", 400, [](SettingsRecord& r) -> std::int32_t& { return r.PollInterval; });
    num("GridLineCount", 404, [](SettingsRecord& r) -> std::int32_t& { return r.GridLineCount; });
    num("FullScaleVolts", 408, [](SettingsRecord& r) -> std::int32_t& { return r.FullScaleVolts; });
    num("GridColor", 432, [](SettingsRecord& r) -> std::int32_t& { return r.GridColor; });
    num("BackColor", 436, [](SettingsRecord& r) -> std::int32_t& { return r.BackColor; });
    num("RecordingOn", 524, [](SettingsRecord& r) -> std::int32_t& { return r.RecordingOn; });
    num("DetailRateChoice", 528,
        [](SettingsRecord& r) -> std::int32_t& { return r.DetailRateChoice; });
    return slots;
}

TEST(SettingsRecordLayout, EveryFieldSitsAtItsOffsetAndReadsBack) {
    const auto slots = allFieldSlots();
    // 42 doubles are 6 * 5 + 2 * 6; 49 integers are 7 * 5 + 6 + 8. At 8 and 4 bytes they fill 336
    // + 196 = 532 bytes.
    ASSERT_EQ(slots.size(), 42u + 49u);
    std::vector<bool> used(kSettingsRecordSize, false);
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.name);
        SettingsRecord record;
        slot.setMarker(record);
        std::string expected(kSettingsRecordSize, '\0');
        expected.replace(slot.offset, slot.markerBytes.size(), slot.markerBytes);
        EXPECT_EQ(encodeSettings(record), expected);
        // Encoding and decoding are compared with the same bytes separately, so matching mistakes
        // cannot cancel out.
        EXPECT_EQ(decodeSettings(expected), record);
        for (std::size_t i = 0; i < slot.markerBytes.size(); ++i) {
            EXPECT_FALSE(used[slot.offset + i]) << "overlap at " << slot.offset + i;
            used[slot.offset + i] = true;
        }
    }
    // No gaps: only the 4 padding bytes stay unused.
    for (std::size_t i = 0; i < 532; ++i) EXPECT_TRUE(used[i]) << "gap at " << i;
}

// --- Decoding odd inputs --------------------------------------------------------

// A record with a distinct value in every field.
SettingsRecord distinctRecord() {
    SettingsRecord r;
    double d = 0.5;
    std::int32_t n = -20;
    for (auto& s : r.Scale) {
        // Assignment runs from the right: d grows first and the new sum is stored. Channel 1 gets
        // 1.75, -3, 4.25 and -5.5.
        s.UpperVolts = d += 1.25;
        s.LowerVolts = -(d += 1.25);
        s.UpperValue = d += 1.25;
        s.LowerValue = -(d += 1.25);
    }
    for (auto* a : {&r.AlarmBandMin, &r.AlarmBandMax}) {
        for (auto& v : *a) v = d += 3.5;
    }
    for (auto* a : {&r.OnLevel, &r.OffLevel}) {
        for (auto& v : *a) v = -(d += 0.125);
    }
    // The 15 codes run from -19 to -5 and the next field is 2, so no integer becomes 0 and a field
    // lost in decoding cannot pass for a zero one.
    for (auto& unit : r.UnitCode) {
        for (auto& code : unit) code = ++n;
    }
    for (auto* v : {&r.PlotStep, &r.PollInterval, &r.GridLineCount, &r.FullScaleVolts, &r.GridColor,
                    &r.BackColor, &r.RecordingOn, &r.DetailRateChoice}) {
        *v = n += 7;
    }
    for (auto* a : {&r.ChannelColor, &r.OffsetStep, &r.SpeakerOn, &r.TonePosition}) {
        for (auto& v : *a) v = n += 11;
    }
    for (auto& v : r.SourceChoice) v = n += 13;
    return r;
}

TEST(SettingsRecordDecode, RoundTripsEveryFieldAndIgnoresBytesPast536) {
    const SettingsRecord record = distinctRecord();
    const std::string bytes = encodeSettings(record);
    EXPECT_EQ(decodeSettings(bytes), record);
    EXPECT_EQ(decodeSettings(bytes + std::string(1000, '\x7F')), record);
}

TEST(SettingsRecordDecode, ShortInputReadsMissingBytesAsZero) {
    const std::string full = encodeSettings(distinctRecord());
    // 335 cuts the last byte off the last double, 336 ends right after it, 100 and 530 fall inside
    // a field and 535 inside the padding.
    for (std::size_t length : {0u, 1u, 100u, 335u, 336u, 530u, 535u}) {
        SCOPED_TRACE(length);
        const std::string prefix = full.substr(0, length);
        std::string expected = prefix;
        expected.resize(kSettingsRecordSize, '\0');
        EXPECT_EQ(encodeSettings(decodeSettings(prefix)), expected);
    }
    EXPECT_EQ(decodeSettings(""), SettingsRecord{});
}

TEST(SettingsRecordDecode, ExtremeIntegersRoundTrip) {
    for (std::int32_t value : {std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min(), 0, -1}) {
        SCOPED_TRACE(value);
        SettingsRecord record;
        for (auto& unit : record.UnitCode) unit.fill(value);
        record.PlotStep = record.PollInterval = record.GridLineCount = record.FullScaleVolts =
            value;
        record.ChannelColor.fill(value);
        record.GridColor = record.BackColor = record.RecordingOn = record.DetailRateChoice = value;
        record.OffsetStep.fill(value);
        record.SpeakerOn.fill(value);
        record.TonePosition.fill(value);
        record.SourceChoice.fill(value);
        const std::string bytes = encodeSettings(record);
        EXPECT_EQ(decodeSettings(bytes), record);
        // 0x18C is the place of PlotStep; the minimum, for instance, must appear as 00 00 00 80.
        EXPECT_EQ(bytes.substr(0x18C, 4), littleEndian(static_cast<std::uint32_t>(value), 4));
    }
}

// Any bytes at all, including NaN and infinite doubles, decode and re-encode to
// the same bytes (only the padding comes back zero).
TEST(SettingsRecordDecode, RandomBytesDecodeBitExactly) {
    std::mt19937 random(20070101);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(kSettingsRecordSize + round % 3, '\0');
        for (auto& b : bytes) b = static_cast<char>(byte(random));
        std::string expected = bytes.substr(0, 532);
        expected.resize(kSettingsRecordSize, '\0');
        // Compares bytes and not records, because a NaN is not equal to itself.
        ASSERT_EQ(encodeSettings(decodeSettings(bytes)), expected) << "round " << round;
    }
}

// --- Unit texts ---------------------------------------------------------------

TEST(SettingsRecordUnits, TextsAndCodesMapBothWays) {
    // codes is what text is stored as, and readBack is what those codes give again; the two texts
    // differ when characters are cut. The codes are Windows-1251 values, such as 194 for В.
    struct Case {
        std::string text;
        std::array<std::int32_t, 3> codes;
        std::string readBack;
    };
    const std::vector<Case> cases = {
        {"В", {194, 0, 0}, "В"},
        {"мВ", {236, 194, 0}, "мВ"},
        {"", {0, 0, 0}, ""},
        {"°C", {176, 67, 0}, "°C"},
        {"кПа", {234, 207, 224}, "кПа"},
        {"мкВт", {236, 234, 194}, "мкВ"},  // only three characters are kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unitCodesFromText(c.text), c.codes);
        EXPECT_EQ(unitTextFromCodes(c.codes), c.readBack);
    }
}

TEST(SettingsRecordUnits, ReadingUsesLowBytesAndStopsAtTheFirstZero) {
    // 0x1C2 has the low byte 0xC2, which is 194, and -256 + 236 = -20 has the low byte 236.
    EXPECT_EQ(unitTextFromCodes({0x1C2, -256 + 236, 0}), "Вм");
    EXPECT_EQ(unitTextFromCodes({194, 0, 236}), "В");
    EXPECT_EQ(unitTextFromCodes({0x100, 194, 194}), "");
    EXPECT_EQ(unitTextFromCodes({std::numeric_limits<std::int32_t>::min(), 65, 65}), "");
}

// Whatever byte a file holds, the unit read from it is saved back as the same byte.
TEST(SettingsRecordUnits, EveryNonZeroByteRoundTrips) {
    // 0 is left out because it ends the text. The range includes 152, to which Windows-1251
    // assigns no character, yet it too must come back unchanged.
    for (std::int32_t b = 1; b <= 255; ++b) {
        const std::array<std::int32_t, 3> codes{b, b, b};
        ASSERT_EQ(unitCodesFromText(unitTextFromCodes(codes)), codes) << "byte " << b;
    }
}

TEST(SettingsRecordUnits, UnstorableCharacterIsAnErrorNamingTheChannel) {
    try {
        unitCodesFromText("кΩ", 3);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("канала 3"));
        EXPECT_THAT(e.what(), testing::HasSubstr("«Ω»"));
    }
    EXPECT_THROW(unitCodesFromText("日"), AppError);
    // FF cannot occur in UTF-8, so this is a malformed text, not an unmapped character as in the
    // line before.
    EXPECT_THROW(unitCodesFromText("\xFF"), AppError);
    EXPECT_THROW(unitCodesFromText("В\xD0"), AppError);  // cut-off sequence
    // Characters past the third are not stored, so they cannot fail the save.
    EXPECT_EQ(unitCodesFromText("мВт日本"), (std::array<std::int32_t, 3>{236, 194, 242}));
}

// --- The file -----------------------------------------------------------------

class SettingsFile : public testing::Test {
  protected:
    // The process id and test name in the path keep parallel runs apart, and remove_all clears
    // what an earlier run may have left under the same name.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("zeadc-settings-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name = kSettingsFileName) const {
        return (dir_ / name).string();
    }
    void writeRaw(const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // when the function returns.
        std::ofstream(path(), std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;
};

TEST_F(SettingsFile, MissingFileLeavesTheRecordAlone) {
    SettingsRecord record = distinctRecord();
    EXPECT_FALSE(readSettingsFile(path(), record));
    EXPECT_EQ(record, distinctRecord());
}

TEST_F(SettingsFile, WriteReplacesTheWholeFileAndReadsBack) {
    writeRaw(std::string(2000, '\x55'));  // an older, longer file is not kept
    writeSettingsFile(path(), distinctRecord());
    EXPECT_EQ(std::filesystem::file_size(path()), kSettingsRecordSize);
    SettingsRecord record;
    ASSERT_TRUE(readSettingsFile(path(), record));
    EXPECT_EQ(record, distinctRecord());
}

TEST_F(SettingsFile, ShortFileReadsTheRestAsZero) {
    const std::string full = encodeSettings(defaultSettingsRecord());
    writeRaw(full.substr(0, 100));
    SettingsRecord record = distinctRecord();
    ASSERT_TRUE(readSettingsFile(path(), record));
    // Byte 100 lies in the upper volts of channel 4. The bytes kept are its four low zeros, the 24
    // 40 is lost, and 10 turns into 0.
    std::string expected = full.substr(0, 100);
    expected.resize(kSettingsRecordSize, '\0');
    EXPECT_EQ(encodeSettings(record), expected);
}

TEST_F(SettingsFile, FailedWriteThrowsFileError) {
    EXPECT_THROW(writeSettingsFile(path("no-such-folder/ZE_adc.dat"), defaultSettingsRecord()),
                 FileError);
}

}  // namespace
}  // namespace zeadc

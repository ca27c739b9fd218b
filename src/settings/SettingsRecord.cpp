#include "settings/SettingsRecord.h"

#include <bit>
#include <cassert>
#include <utility>

#include "platform/Color.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace zeadc {

namespace {

[[maybe_unused]] constexpr std::size_t kPaddingOffset = 532;

// Appends fields little-endian, byte by byte, so the file never depends on the
// host's byte order or on how the compiler lays out the struct.
class FieldWriter {
  public:
    FieldWriter() { bytes_.reserve(kSettingsRecordSize); }

    void real(const double& value) { putLittleEndian(std::bit_cast<std::uint64_t>(value), 8); }
    void integer(const std::int32_t& value) {
        putLittleEndian(static_cast<std::uint32_t>(value), 4);
    }
    std::string finish() {
        assert(bytes_.size() == kPaddingOffset);
        bytes_.resize(kSettingsRecordSize, '\0');  // zero padding
        return std::move(bytes_);
    }

  private:
    void putLittleEndian(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }

    std::string bytes_;
};

// Reads fields little-endian; bytes past the end of a short input read as zero.
class FieldReader {
  public:
    explicit FieldReader(const std::string& bytes) : bytes_(bytes) {}

    void real(double& value) { value = std::bit_cast<double>(getLittleEndian(8)); }
    void integer(std::int32_t& value) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLittleEndian(4)));
    }

  private:
    std::uint64_t getLittleEndian(int size) {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i, ++position_) {
            const std::uint64_t byte =
                position_ < bytes_.size() ? static_cast<unsigned char>(bytes_[position_]) : 0;
            value |= byte << (8 * i);
        }
        return value;
    }

    const std::string& bytes_;
    std::size_t position_ = 0;
};

// Every field in file order; the writer and the reader walk the same list, so the
// two can never disagree about the layout.
template <class Codec, class Record>
void visitFields(Codec& codec, Record& r) {
    for (auto& scale : r.Scale) {
        codec.real(scale.UpperVolts);
        codec.real(scale.LowerVolts);
        codec.real(scale.UpperValue);
        codec.real(scale.LowerValue);
    }
    for (auto& v : r.AlarmBandMin) codec.real(v);
    for (auto& v : r.AlarmBandMax) codec.real(v);
    for (auto& v : r.OnLevel) codec.real(v);
    for (auto& v : r.OffLevel) codec.real(v);
    for (auto& unit : r.UnitCode) {
        for (auto& code : unit) codec.integer(code);
    }
    codec.integer(r.PlotStep);
    codec.integer(r.PollInterval);
    codec.integer(r.GridLineCount);
    codec.integer(r.FullScaleVolts);
    for (auto& v : r.ChannelColor) codec.integer(v);
    codec.integer(r.GridColor);
    codec.integer(r.BackColor);
    for (auto& v : r.OffsetStep) codec.integer(v);
    for (auto& v : r.SpeakerOn) codec.integer(v);
    for (auto& v : r.TonePosition) codec.integer(v);
    for (auto& v : r.SourceChoice) codec.integer(v);
    codec.integer(r.RecordingOn);
    codec.integer(r.DetailRateChoice);
}

// Colours are kept as their 32-bit pattern; a system colour (top byte FF) is negative.
std::int32_t colorField(Color c) {
    return static_cast<std::int32_t>(c);
}

// Code page 1251 leaves byte 0x98 undefined and iconv refuses it; it stands for
// U+0098 both ways, as Windows maps it, so any code read from a file writes back.
constexpr unsigned char kUndefinedCp1251Byte = 0x98;
const std::string kUndefinedCp1251Char = "\xC2\x98";

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot start one.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The next whole UTF-8 character of text at pos, or an empty text when the bytes
// there are not valid UTF-8.
std::string nextUtf8Char(const std::string& text, std::size_t pos) {
    const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(text[pos]));
    if (length == 0 || pos + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return {};
    }
    return text.substr(pos, length);
}

std::string unitOwner(int channel) {
    if (channel >= 1 && channel <= 5) {
        return "Единица измерения канала " + std::to_string(channel);
    }
    return "Единица измерения";
}

[[noreturn]] void throwUnstorableUnit(const std::string& unit, int channel,
                                      const std::string& character) {
    if (character.empty()) {
        throw AppError(unitOwner(channel) +
                       " содержит недопустимую последовательность байтов и не может быть "
                       "сохранена.");
    }
    throw AppError(unitOwner(channel) + " «" + unit + "» содержит символ «" + character +
                   "», которого нет в кодировке Windows-1251; такая единица не может быть "
                   "сохранена.");
}

std::int32_t cp1251CodeOf(const std::string& character, const std::string& unit, int channel) {
    if (character == kUndefinedCp1251Char) return kUndefinedCp1251Byte;
    std::string encoded;
    try {
        encoded = utf8ToCp1251(character);
    } catch (const AppError&) {
        throwUnstorableUnit(unit, channel, character);
    }
    if (encoded.size() != 1) throwUnstorableUnit(unit, channel, character);
    return static_cast<unsigned char>(encoded[0]);
}

}  // namespace

SettingsRecord defaultSettingsRecord() {
    SettingsRecord r;
    for (auto& scale : r.Scale) {
        scale.UpperVolts = 10.0;
        scale.LowerVolts = 0.0;
        scale.UpperValue = 10.0;
        scale.LowerValue = 0.0;
    }
    r.AlarmBandMin.fill(0.0);
    r.AlarmBandMax.fill(10.0);
    r.OnLevel.fill(10.0);
    r.OffLevel.fill(0.0);
    r.UnitCode.fill({194, 0, 0});  // "В" in code page 1251
    r.PlotStep = 1;
    r.PollInterval = 10;
    r.GridLineCount = 10;
    r.FullScaleVolts = 10;
    r.ChannelColor = {colorField(clAqua), colorField(clBlue), colorField(clRed), colorField(clLime),
                      colorField(clYellow)};
    r.GridColor = colorField(clHotLight);
    r.BackColor = colorField(clSilver);
    r.OffsetStep.fill(0);
    r.SpeakerOn.fill(0);
    r.TonePosition.fill(0);
    r.SourceChoice.fill(-1);  // the drop-downs start with no selected item
    r.RecordingOn = 0;
    r.DetailRateChoice = 4;
    return r;
}

std::string encodeSettings(const SettingsRecord& record) {
    FieldWriter writer;
    visitFields(writer, record);
    return writer.finish();
}

SettingsRecord decodeSettings(const std::string& bytes) {
    SettingsRecord record;
    FieldReader reader(bytes);
    visitFields(reader, record);
    return record;
}

bool readSettingsFile(const std::string& path, SettingsRecord& out) {
    if (!fileExists(path)) return false;
    out = decodeSettings(readFilePrefix(path, kSettingsRecordSize));
    return true;
}

void writeSettingsFile(const std::string& path, const SettingsRecord& record) {
    writeFileAtomic(path, encodeSettings(record));
}

std::string unitTextFromCodes(const std::array<std::int32_t, 3>& codes) {
    std::string text;
    for (const std::int32_t code : codes) {
        const auto byte = static_cast<unsigned char>(static_cast<std::uint32_t>(code) & 0xFF);
        if (byte == 0) break;
        if (byte == kUndefinedCp1251Byte) {
            text += kUndefinedCp1251Char;
        } else {
            text += cp1251ToUtf8(std::string(1, static_cast<char>(byte)));
        }
    }
    return text;
}

std::array<std::int32_t, 3> unitCodesFromText(const std::string& utf8, int channel) {
    std::array<std::int32_t, 3> codes{0, 0, 0};
    std::size_t pos = 0;
    for (auto& code : codes) {
        if (pos >= utf8.size()) break;
        const std::string character = nextUtf8Char(utf8, pos);
        if (character.empty()) throwUnstorableUnit(utf8, channel, character);
        code = cp1251CodeOf(character, utf8, channel);
        pos += character.size();
    }
    return codes;
}

}  // namespace zeadc

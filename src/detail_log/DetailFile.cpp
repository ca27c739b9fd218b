#include "detail_log/DetailFile.h"

#include "platform/Conversions.h"

namespace zeadc {

namespace {

constexpr const char* kNotice =
    " Внимание! Разверните на весь экран, отключите перенос по словам, выберите шрифт Courier, "
    "размер 10";
constexpr std::size_t kNoticePadding = 25;
constexpr const char* kTitle = " Детализация показаний программы ЗЕ-VED1 ";
constexpr const char* kColumns =
    "  Время  |  Кан1  |  Кан2  |  Кан3  |  Кан4  |  Кан5  |В1 |В2 |В3 |В4 |В5 |В6 |"
    "  Фун1  |  Фун2  |  Фун3  |  Фун4  |  Фун5 ";
constexpr std::size_t kRowWidth = 122;

std::string tildes(std::size_t n) {
    return std::string(n, '~');
}

std::string rule() {
    return tildes(9) + "|" + tildes(112);
}

// The column header with every character but "|" turned into "~", one per character.
std::string columnRule() {
    std::string out;
    const std::string_view columns = kColumns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto byte = static_cast<unsigned char>(columns[i]);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte of a Cyrillic letter
        out += columns[i] == '|' ? '|' : '~';
    }
    return out;
}

}  // namespace

std::string detailFileName(const DateTime& today) {
    return "Детализация_" + formatDateTime("mm.dd.yy", today) + ".txt";
}

std::array<std::string, kDetailHeaderLines> detailHeader(const DateTime& today) {
    return {std::string(kNotice) + std::string(kNoticePadding, ' '),
            rule(),
            formatDateTime("dd.mm.yy", today) + " |" + tildes(13) + kTitle + tildes(58),
            rule(),
            kColumns,
            columnRule()};
}

const std::string& separatorLine() {
    static const std::string line = tildes(kRowWidth);
    return line;
}

std::string_view valueFormat(int fullScale) {
    if (fullScale > 99) return "000.00";
    if (fullScale > 9) return "00.000";
    return "0.0000";
}

std::string detailRow(const DateTime& now, const DetailReadings& readings) {
    // Parsed in the order the fields are read: channels, formulas, then the full scale.
    std::array<long double, 2 * kDetailValues> values{};
    for (int k = 0; k < kDetailValues; ++k) values[k] = strToFloat(readings.channels[k]);
    for (int k = 0; k < kDetailValues; ++k)
        values[kDetailValues + k] = strToFloat(readings.formulas[k]);
    const std::string_view pattern = valueFormat(strToInt(readings.fullScale));

    std::string row = formatDateTime("hh:mm:ss", now);
    auto field = [&row](const std::string& text) {
        row += " | ";
        row += text;
    };
    for (int k = 0; k < kDetailValues; ++k) field(formatFloat(pattern, values[k]));
    for (int k = 0; k < kDetailOutputs; ++k) field(readings.outputs[k] == 1 ? "1" : "0");
    for (int k = 0; k < kDetailValues; ++k) field(formatFloat(pattern, values[kDetailValues + k]));
    return row;
}

}  // namespace zeadc

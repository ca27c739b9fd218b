#include "detail_log/DetailFile.h"

#include <algorithm>
#include <optional>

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

// The numbers of a row are written straight from the digits of their texts. A text of at
// most 18 significant digits within 10^±30 parses to a long double that keeps those digits
// exactly to the 18 that the pattern formatter looks at, so rounding the digits as written
// gives the very bytes that parsing and formatting give; any other text takes that way.
constexpr int kPlainDigits = 18;
constexpr int kPlainExponent = 30;

struct PlainNumber {
    bool negative = false;
    std::array<char, kPlainDigits> digits{};  // significant digits, the first not 0
    int count = 0;                            // none for zero
    int exponent = 0;                         // digits[0] is worth 10^exponent
};

struct FieldNumber {
    std::optional<PlainNumber> plain;
    long double value = 0;  // when the text is not plain
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads text by the rules of strToFloat; nothing when it is not a plain number (or not one).
std::optional<PlainNumber> plainNumber(std::string_view text, char separator) {
    std::size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    PlainNumber n;
    if (i < end && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    int digits = 0, integerDigits = 0, leadingZeros = 0;
    bool started = false, tooLong = false;
    auto take = [&](char c) {
        if (!started && c == '0') return;
        started = true;
        if (n.count < kPlainDigits)
            n.digits[static_cast<std::size_t>(n.count++)] = c;
        else if (c != '0')
            tooLong = true;
    };
    for (; i < end && isDigit(text[i]); ++i, ++digits) {
        take(text[i]);
        integerDigits += started;
    }
    if (i < end && text[i] == separator)
        for (++i; i < end && isDigit(text[i]); ++i, ++digits) {
            if (!started && text[i] == '0') ++leadingZeros;
            take(text[i]);
        }
    if (digits == 0 || tooLong) return std::nullopt;
    int power = 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) down = text[i++] == '-';
        const std::size_t first = i;
        for (; i < end && isDigit(text[i]) && i - first < 4; ++i)
            power = power * 10 + text[i] - '0';
        if (i == first) return std::nullopt;
        if (down) power = -power;
    }
    if (i != end) return std::nullopt;
    n.exponent = (integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1)) + power;
    if (started && (n.exponent > kPlainExponent || n.exponent < -kPlainExponent))
        return std::nullopt;
    return n;
}

FieldNumber readNumber(std::string_view text) {
    FieldNumber n;
    n.plain = plainNumber(text, decimalSeparator());
    if (!n.plain) n.value = strToFloat(text);
    return n;
}

// A pattern of '0's around one '.': the digits always written either side of the point.
struct FixedPattern {
    std::size_t integer = 0;
    std::size_t fraction = 0;
};

FixedPattern fixedPattern(std::string_view pattern) {
    const std::size_t point = pattern.find('.');
    return {point, pattern.size() - point - 1};
}

// The number rounded half away from zero to the pattern's digits, as formatFloat writes it.
void appendFixed(std::string& out, const PlainNumber& n, const FixedPattern& p) {
    std::array<char, kPlainDigits + 2 * kPlainExponent + 8> all{};
    std::size_t size = 0, point = 1;
    if (n.count > 0) {
        if (n.exponent < 0)
            for (int z = 0; z < -n.exponent; ++z) all[size++] = '0';
        else
            point = static_cast<std::size_t>(n.exponent) + 1;
        for (int d = 0; d < n.count; ++d) all[size++] = n.digits[static_cast<std::size_t>(d)];
    }
    const std::size_t keep = point + p.fraction;
    const bool up = size > keep && all[keep] >= '5';
    while (size < keep) all[size++] = '0';
    size = keep;
    if (up) {
        std::size_t i = keep;
        while (i > 0 && all[i - 1] == '9') all[--i] = '0';
        if (i > 0) {
            ++all[i - 1];
        } else {
            std::copy_backward(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size),
                               all.begin() + static_cast<std::ptrdiff_t>(size) + 1);
            all[0] = '1';
            ++size, ++point;
        }
    }
    std::size_t first = 0;
    while (first < point && all[first] == '0') ++first;
    bool zero = first == point;
    for (std::size_t i = point; i < size; ++i) zero = zero && all[i] == '0';
    if (n.negative && !zero) out += '-';
    if (point - first < p.integer) out.append(p.integer - (point - first), '0');
    out.append(all.data() + first, point - first);
    out += decimalSeparator();
    out.append(all.data() + point, size - point);
}

// "hh:mm:ss" of the time, as formatDateTime writes it.
void appendTime(std::string& out, const DateTime& t) {
    const int parts[] = {t.hour, t.minute, t.second};
    for (int v : parts)
        if (v < 0 || v > 99) {
            out += formatDateTime("hh:mm:ss", t);
            return;
        }
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out += ':';
        out += static_cast<char>('0' + parts[i] / 10);
        out += static_cast<char>('0' + parts[i] % 10);
    }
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
    std::array<FieldNumber, 2 * kDetailValues> values;
    for (int k = 0; k < kDetailValues; ++k) values[k] = readNumber(readings.channels[k]);
    for (int k = 0; k < kDetailValues; ++k)
        values[kDetailValues + k] = readNumber(readings.formulas[k]);
    const std::string_view pattern = valueFormat(strToInt(readings.fullScale));
    const FixedPattern fixed = fixedPattern(pattern);

    std::string row;
    row.reserve(kRowWidth + 16);
    appendTime(row, now);
    auto number = [&](const FieldNumber& n) {
        row += " | ";
        if (n.plain)
            appendFixed(row, *n.plain, fixed);
        else
            row += formatFloat(pattern, n.value);
    };
    for (int k = 0; k < kDetailValues; ++k) number(values[k]);
    for (int k = 0; k < kDetailOutputs; ++k) row += readings.outputs[k] == 1 ? " | 1" : " | 0";
    for (int k = 0; k < kDetailValues; ++k) number(values[kDetailValues + k]);
    return row;
}

}  // namespace zeadc

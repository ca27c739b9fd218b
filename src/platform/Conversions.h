#pragma once

// Text and number conversions the whole program shares: parsing typed numbers,
// the general float-to-text form, fixed patterns and date-time patterns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeadc {

// The decimal separator for every conversion. Set once at start-up from the
// locale (comma when none is chosen); tests set it directly.
char decimalSeparator();
void setDecimalSeparator(char separator);
// Picks the separator of the locale's numeric category (LC_NUMERIC / LC_ALL / LANG).
// C and POSIX give the comma, since the interface is Russian.
char decimalSeparatorFromEnvironment();

// Integers: optional surrounding blanks, optional sign, decimal digits, or hexadecimal
// with "$" or "0x"; must fit in 32 bits.
std::optional<std::int32_t> tryStrToInt(std::string_view text);
std::int32_t strToIntDef(std::string_view text, std::int32_t fallback);
// Throws ConversionError "'<text>' is not a valid integer value".
std::int32_t strToInt(std::string_view text);

// Floats with the current decimal separator: optional blanks, sign, digits with an
// optional fraction, optional exponent. Out-of-range values do not parse.
std::optional<long double> tryStrToFloat(std::string_view text);
long double strToFloatDef(std::string_view text, long double fallback);
// Throws ConversionError "'<text>' is not a valid floating point value".
long double strToFloat(std::string_view text);
// A number for a Double field of the settings record: the typed number, or the fallback
// when the text is not one or lies beyond what a Double can hold.
double strToDoubleDef(std::string_view text, double fallback);

// The general form: shortest text with up to 15 significant digits; fixed-point
// from 0.0001 up to 15 integer digits, scientific otherwise ("1E-5", "1,5E15").
std::string floatToStr(long double value);

// Fixed patterns of '0' (a digit always written) and '#' (a digit written when not a
// trailing zero) around one '.', which stands for the decimal separator:
// "00.00", "0.00", "0.0#", "0.0000", "00.000", "000.00". Halves round away from zero.
std::string formatFloat(std::string_view pattern, long double value);

// Round to the nearest integer, ties to even.
std::int64_t roundHalfEven(long double value);

std::string intToStr(std::int64_t value);

}  // namespace zeadc

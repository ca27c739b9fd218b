#pragma once

#include <cstdint>

namespace zeadc {

// A colour value: red, green, blue in bytes 0, 1, 2. A top byte of FF selects a
// system colour whose index is the low byte.
using Color = std::uint32_t;

constexpr Color rgb(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Color c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(Color c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(Color c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr Color clBlack = rgb(0, 0, 0);
constexpr Color clWhite = rgb(255, 255, 255);
constexpr Color clAqua = rgb(0, 255, 255);
constexpr Color clBlue = rgb(0, 0, 255);
constexpr Color clRed = rgb(255, 0, 0);
constexpr Color clLime = rgb(0, 255, 0);
constexpr Color clYellow = rgb(255, 255, 0);
constexpr Color clGreen = rgb(0, 128, 0);
constexpr Color clGray = rgb(128, 128, 128);
constexpr Color clSilver = rgb(192, 192, 192);
constexpr Color clNavy = rgb(0, 0, 128);
constexpr Color clHotLight = 0xFF00001A;  // system colour 26
constexpr Color clBtnFace = 0xFF00000F;   // system colour 15
constexpr Color clWindow = 0xFF000005;    // system colour 5
constexpr Color clWindowText = 0xFF000008;

// The plain RGB value of a colour, with system colours taken from the classic
// Windows scheme the interface was drawn for.
Color resolveColor(Color c);

}  // namespace zeadc

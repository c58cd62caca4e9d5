#pragma once
// Two colour types that must never mix silently:
//  - TColor, the model's colour: 0x00BBGGRR with red in the low byte; values with the top byte 0xFF name a
//    system colour (its index in the low byte), resolved through one fixed table.
//  - TColor32, a bitmap pixel: 0xAARRGGBB, straight (not premultiplied) alpha.

#include <cstdint>
#include <string>
#include <string_view>

enum class TColor : int32_t {};
using TColor32 = uint32_t;

constexpr TColor MakeTColor(uint32_t value)
{
    return static_cast<TColor>(static_cast<int32_t>(value));
}
constexpr uint32_t ColorValue(TColor c)
{
    return static_cast<uint32_t>(static_cast<int32_t>(c));
}
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return MakeTColor(uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16));
}
constexpr uint8_t GetRValue(TColor c)
{
    return static_cast<uint8_t>(ColorValue(c));
}
constexpr uint8_t GetGValue(TColor c)
{
    return static_cast<uint8_t>(ColorValue(c) >> 8);
}
constexpr uint8_t GetBValue(TColor c)
{
    return static_cast<uint8_t>(ColorValue(c) >> 16);
}

constexpr uint32_t clSystemColor = 0xFF000000u;
inline constexpr TColor clBlack = MakeTColor(0x000000);
inline constexpr TColor clMaroon = MakeTColor(0x000080);
inline constexpr TColor clGreen = MakeTColor(0x008000);
inline constexpr TColor clOlive = MakeTColor(0x008080);
inline constexpr TColor clNavy = MakeTColor(0x800000);
inline constexpr TColor clPurple = MakeTColor(0x800080);
inline constexpr TColor clTeal = MakeTColor(0x808000);
inline constexpr TColor clGray = MakeTColor(0x808080);
inline constexpr TColor clSilver = MakeTColor(0xC0C0C0);
inline constexpr TColor clRed = MakeTColor(0x0000FF);
inline constexpr TColor clLime = MakeTColor(0x00FF00);
inline constexpr TColor clYellow = MakeTColor(0x00FFFF);
inline constexpr TColor clBlue = MakeTColor(0xFF0000);
inline constexpr TColor clFuchsia = MakeTColor(0xFF00FF);
inline constexpr TColor clAqua = MakeTColor(0xFFFF00);
inline constexpr TColor clWhite = MakeTColor(0xFFFFFF);
inline constexpr TColor clNone = MakeTColor(0x1FFFFFFF);
inline constexpr TColor clDefault = MakeTColor(0x20000000);
inline constexpr TColor clWindow = MakeTColor(clSystemColor | 5);
inline constexpr TColor clWindowText = MakeTColor(clSystemColor | 8);
inline constexpr TColor clHighlight = MakeTColor(clSystemColor | 13);
inline constexpr TColor clHighlightText = MakeTColor(clSystemColor | 14);
inline constexpr TColor clBtnFace = MakeTColor(clSystemColor | 15);
inline constexpr TColor clBtnShadow = MakeTColor(clSystemColor | 16);
inline constexpr TColor clGrayText = MakeTColor(clSystemColor | 17);
inline constexpr TColor clBtnText = MakeTColor(clSystemColor | 18);
inline constexpr TColor clInfoBk = MakeTColor(clSystemColor | 24);

constexpr bool IsSystemColor(TColor c)
{
    return (ColorValue(c) & 0xFF000000u) == clSystemColor;
}
// A system colour becomes its RGB value from the fixed table; any other colour is returned as it is.
TColor ColorToRGB(TColor c);

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF)
{
    return (TColor32{a} << 24) | (TColor32{r} << 16) | (TColor32{g} << 8) | b;
}
constexpr uint8_t AlphaComponent(TColor32 c)
{
    return static_cast<uint8_t>(c >> 24);
}
constexpr uint8_t RedComponent(TColor32 c)
{
    return static_cast<uint8_t>(c >> 16);
}
constexpr uint8_t GreenComponent(TColor32 c)
{
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t BlueComponent(TColor32 c)
{
    return static_cast<uint8_t>(c);
}
constexpr TColor32 SetAlpha(TColor32 c, uint8_t a)
{
    return (c & 0x00FFFFFFu) | (TColor32{a} << 24);
}

// The model colour as an opaque pixel (system colours resolved).
TColor32 Color32(TColor c);
// The pixel's colour without its alpha.
constexpr TColor WinColor(TColor32 c)
{
    return RGB(RedComponent(c), GreenComponent(c), BlueComponent(c));
}

// Hue, saturation and lightness, each in 0..1, in single precision. Greys have hue 0 and saturation 0.
void RGBtoHSL(TColor32 color, float& h, float& s, float& l);
// The colour of (h, s, l) with the given alpha; h counts from its whole part downwards (1.25 is 0.25) and
// each channel is Round(255 x value), half to even.
TColor32 HSLtoRGB(float h, float s, float l, uint8_t alpha = 0xFF);

// "$" and eight upper-case hexadecimal digits, after resolving system colours: "$000000FF" is red.
std::string ColorToText(TColor c);
// "$" with hexadecimal digits, or a decimal number; anything else gives def.
TColor TextToColor(std::string_view text, TColor def);

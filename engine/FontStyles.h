#pragma once
// Font styles as shapes, fonts and text layout share them.

#include <cstdint>
#include <string>
#include <string_view>

// A set of font styles; bit n is the style with ordinal n.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint8_t;
constexpr TFontStyles FontStyleBit(TFontStyle style)
{
    return static_cast<TFontStyles>(1u << style);
}

// Text forms of values in undo records. A style set is written as the letters "B", "I", "U", "S" of its
// members in that order and read back from those letters wherever they stand.
std::string FontStyleToText(TFontStyles styles);
TFontStyles TextToFontStyle(std::string_view text);

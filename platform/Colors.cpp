#include "platform/Colors.h"

#include <array>

#include "platform/TextValues.h"

namespace {

// The desktop's standard scheme, indexed as the system colour numbers; the program resolves system colours
// through this table only, so documents render the same on every desktop.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 info text
    0xE1FFFF,  // 24 info background
    0x000000,  // 25 (unused)
    0xCC6600,  // 26 hot light
    0xEAD1B9,  // 27 gradient active caption
    0xF2E4D7,  // 28 gradient inactive caption
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

}  // namespace

TColor ColorToRGB(TColor c)
{
    if (!IsSystemColor(c)) return c;
    const uint32_t index = ColorValue(c) & 0xFF;
    return MakeTColor(index < kSystemColors.size() ? kSystemColors[index] : 0);
}

TColor32 Color32(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return Color32(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

std::string ColorToText(TColor c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint32_t v = ColorValue(ColorToRGB(c));
    std::string text = "$";
    for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(v >> shift) & 0xF];
    return text;
}

TColor TextToColor(std::string_view text, TColor def)
{
    const std::string_view s = TrimBlanks(text);
    const int64_t value = TextToInt64(s, -1);
    if (value == -1 && TextToInt64(s, 0) == 0) return def;
    if (value < INT32_MIN || value > UINT32_MAX) return def;
    return MakeTColor(static_cast<uint32_t>(value));
}

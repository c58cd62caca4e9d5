/*
 * Maps colours to and from settings text by trying a fixed table of named colours first, then
 * falling back to the hexadecimal or numeric form.
 */
#include "platform/ColorNames.h"

#include "platform/TextValues.h"

namespace {

struct TNamedColor {
    const char* Name;
    uint32_t Value;
};
// The standard colours in the order their names are looked for.
constexpr TNamedColor kNamedColors[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

}  // namespace

std::string ColorToString(TColor c)
{
    // The raw value is compared, so a system colour never matches a name, and ColorToText writes
    // its resolved RGB value instead.
    for (const TNamedColor& named : kNamedColors)
        if (ColorValue(c) == named.Value) return named.Name;
    return ColorToText(c);
}

TColor StringToColor(std::string_view text, TColor def)
{
    const std::string_view s = TrimBlanks(text);
    // The first entry whose name matches the trimmed text through SameText wins.
    for (const TNamedColor& named : kNamedColors)
        if (SameText(s, named.Name)) return MakeTColor(named.Value);
    return TextToColor(s, def);
}

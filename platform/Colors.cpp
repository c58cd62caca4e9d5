#include "platform/Colors.h"

#include <algorithm>
#include <array>
#include <cmath>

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

void RGBtoHSL(TColor32 color, float& h, float& s, float& l)
{
    constexpr float kOne255th = 1.0f / 255.0f;
    const float r = RedComponent(color) * kOne255th;
    const float g = GreenComponent(color) * kOne255th;
    const float b = BlueComponent(color) * kOne255th;
    const float cmax = std::max(r, std::max(g, b));
    const float cmin = std::min(r, std::min(g, b));
    l = (cmax + cmin) * 0.5f;
    if (cmax == cmin) {
        h = 0;
        s = 0;
        return;
    }
    const float d = cmax - cmin;
    s = l < 0.5f ? d / (cmax + cmin) : d / (2.0f - cmax - cmin);
    if (r == cmax)
        h = (g - b) / d;
    else if (g == cmax)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h *= 1.0f / 6.0f;
    if (h < 0) h += 1.0f;
}

namespace {

// Round(255 x v), half to even, held to 0..255. lrint rounds by the current mode, which is to-nearest-even;
// it is the per-pixel cost of the HSL effect, so it stays this direct.
uint8_t ChannelByte(float v)
{
    const float x = 255.0f * v;
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<uint8_t>(std::lrint(x));
}

// One channel of the colour wheel: m1 and m2 are the lowest and highest channel values of the colour.
uint8_t HueToChannel(float m1, float m2, float hue)
{
    if (hue < 0 || hue >= 1) hue -= std::floor(hue);
    float v;
    if (6.0f * hue < 1.0f)
        v = m1 + (m2 - m1) * hue * 6.0f;
    else if (2.0f * hue < 1.0f)
        v = m2;
    else if (3.0f * hue < 2.0f)
        v = m1 + (m2 - m1) * (2.0f / 3.0f - hue) * 6.0f;
    else
        v = m1;
    return ChannelByte(v);
}

}  // namespace

TColor32 HSLtoRGB(float h, float s, float l, uint8_t alpha)
{
    if (s == 0) {
        const uint8_t grey = ChannelByte(l);
        return Color32(grey, grey, grey, alpha);
    }
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    constexpr float kThird = 1.0f / 3.0f;
    return Color32(HueToChannel(m1, m2, h + kThird), HueToChannel(m1, m2, h),
                   HueToChannel(m1, m2, h - kThird), alpha);
}

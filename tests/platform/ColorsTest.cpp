/*
 * Covers the colour helpers: the packed model colour with red in the low byte and its conversion
 * to and from 32-bit ARGB, and system colours resolved through a fixed table. It also covers "$"
 * hex text and named settings text with their fallbacks, and HSL conversion of greys, round trips,
 * rounding and hue wrap.
 */
#include <gtest/gtest.h>

#include "platform/ColorNames.h"

TEST(Colors, ModelColourKeepsRedInTheLowByte)
{
    EXPECT_EQ(ColorValue(RGB(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(GetRValue(clRed), 255);
    EXPECT_EQ(GetBValue(clBlue), 255);
    // Color32 moves red to bits 16-23 and adds opaque alpha, the reverse of the model layout.
    EXPECT_EQ(Color32(clRed), 0xFFFF0000u);
    EXPECT_EQ(Color32(clBlue), 0xFF0000FFu);
    // WinColor drops the alpha and puts red back in the low byte.
    EXPECT_EQ(WinColor(0x80102030u), RGB(0x10, 0x20, 0x30));
}

TEST(Colors, SystemColoursResolveThroughTheFixedTable)
{
    const struct {
        TColor color;
        uint32_t rgb;
    } cases[] = {
        {clBtnFace, 0xF0F0F0},   {clWindow, 0xFFFFFF}, {clWindowText, 0x000000},
        {clHighlight, 0xD77800}, {clInfoBk, 0xE1FFFF}, {MakeTColor(0xFF0000FE), 0},  // beyond the table
        {clRed, 0x0000FF},  // not a system colour: unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(ColorValue(ColorToRGB(c.color)), c.rgb) << ColorValue(c.color);
    // clHighlight resolves to the model value 0xD77800, which appears in ARGB with its colour
    // bytes reversed and alpha 0xFF.
    EXPECT_EQ(Color32(clHighlight), 0xFF0078D7u);
}

TEST(Colors, TextFormIsDollarAndEightUpperCaseDigits)
{
    EXPECT_EQ(ColorToText(clRed), "$000000FF");
    EXPECT_EQ(ColorToText(clBlack), "$00000000");
    EXPECT_EQ(ColorToText(RGB(0xAB, 0xCD, 0xEF)), "$00EFCDAB");
    EXPECT_EQ(ColorToText(clBtnFace), "$00F0F0F0");  // system colours are written resolved
    EXPECT_EQ(TextToColor("$00EFCDAB", clWhite), RGB(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(TextToColor("$00efcdab", clWhite), RGB(0xAB, 0xCD, 0xEF));
    // Decimal text is read as the model value, so 255 is red.
    EXPECT_EQ(TextToColor("255", clWhite), clRed);
    // Text that is neither "$" hex nor a number yields the given fallback.
    EXPECT_EQ(TextToColor("red", clWhite), clWhite);
    EXPECT_EQ(TextToColor("", clGreen), clGreen);
}

TEST(Colors, HslOfGreysHasHueZero)
{
    for (const uint8_t v : {0, 1, 127, 128, 255}) {
        float h = -1, s = -1, l = -1;
        RGBtoHSL(Color32(v, v, v), h, s, l);
        EXPECT_EQ(h, 0.0f);
        EXPECT_EQ(s, 0.0f);
        EXPECT_FLOAT_EQ(l, v / 255.0f);
    }
}

TEST(Colors, HslRoundTripsEveryColourOfAGrid)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 5) {
                const TColor32 c = Color32(r, g, b, 77);
                float h, s, l;
                RGBtoHSL(c, h, s, l);
                // The alpha 77 passes through unchanged, and every grid colour must come back
                // exactly.
                EXPECT_EQ(HSLtoRGB(h, s, l, 77), c);
            }
}

TEST(Colors, HslToRgbRoundsHalfToEvenAndWrapsTheHue)
{
    // 255 x 0.5 = 127.5 rounds to 128; a hue of 1.25 is the hue 0.25 (yellow-green).
    EXPECT_EQ(HSLtoRGB(0, 0, 0.5f), Color32(128, 128, 128));
    EXPECT_EQ(HSLtoRGB(1.25f, 1, 0.5f), HSLtoRGB(0.25f, 1, 0.5f));
    EXPECT_EQ(HSLtoRGB(1.0f / 3, 1, 0.5f, 9), Color32(0, 255, 0, 9));
    // Full saturation at lightness 0.25 gives blue 255 x 0.5 = 127.5, which rounds to 128.
    EXPECT_EQ(HSLtoRGB(2.0f / 3, 1, 0.25f), Color32(0, 0, 128));
}

TEST(Colors, SettingsTextNamesTheStandardColoursAndReadsNamesHexAndDecimals)
{
    const struct {
        TColor color;
        const char* text;
    } written[] = {
        {clBlack, "clBlack"},
        {clRed, "clRed"},
        {clBlue, "clBlue"},
        {clWhite, "clWhite"},
        {clFuchsia, "clFuchsia"},
        {MakeTColor(0xC0DCC0), "clMoneyGreen"},
        {MakeTColor(0xA4A0A0), "clMedGray"},
        {MakeTColor(0xF0FBFF), "clCream"},
        {RGB(0x12, 0x34, 0x56), "$00563412"},
        {RGB(0xFE, 0, 0), "$000000FE"},
    };
    for (const auto& c : written) {
        EXPECT_EQ(ColorToString(c.color), c.text);
        EXPECT_EQ(StringToColor(c.text, clGreen), c.color) << c.text;
    }
    const struct {
        const char* text;
        TColor color;
    } read[] = {
        {" clred ", clRed},     {"CLSKYBLUE", MakeTColor(0xF0CAA6)},
        {"$000000ff", clRed},   {"255", clRed},
        {"16711680", clBlue},   {"red", clGreen},
        {"clBtnFace", clGreen}, {"", clGreen},
        {"$", clGreen},
    };
    // Names are read regardless of case and surrounding spaces. System-colour names such as
    // clBtnFace, a bare "$" and unknown words all fall back to the default.
    for (const auto& c : read) EXPECT_EQ(StringToColor(c.text, clGreen), c.color) << c.text;
}

TEST(Colors, EveryColourSurvivesItsSettingsText)
{
    for (uint32_t r = 0; r < 256; r += 15)
        for (uint32_t g = 0; g < 256; g += 17)
            for (uint32_t b = 0; b < 256; b += 51) {
                const TColor c =
                    RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
                // Each grid colour's written text must read back to that same colour.
                EXPECT_EQ(StringToColor(ColorToString(c), clNone), c) << ColorToString(c);
            }
}

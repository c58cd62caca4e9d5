#include <gtest/gtest.h>

#include "platform/Colors.h"

TEST(Colors, ModelColourKeepsRedInTheLowByte)
{
    EXPECT_EQ(ColorValue(RGB(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(GetRValue(clRed), 255);
    EXPECT_EQ(GetBValue(clBlue), 255);
    EXPECT_EQ(Color32(clRed), 0xFFFF0000u);
    EXPECT_EQ(Color32(clBlue), 0xFF0000FFu);
    EXPECT_EQ(WinColor(0x80102030u), RGB(0x10, 0x20, 0x30));
}

TEST(Colors, SystemColoursResolveThroughTheFixedTable)
{
    const struct {
        TColor color;
        uint32_t rgb;
    } cases[] = {
        {clBtnFace, 0xF0F0F0}, {clWindow, 0xFFFFFF}, {clWindowText, 0x000000},
        {clHighlight, 0xD77800}, {clInfoBk, 0xE1FFFF}, {MakeTColor(0xFF0000FE), 0},  // beyond the table
        {clRed, 0x0000FF},       // not a system colour: unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(ColorValue(ColorToRGB(c.color)), c.rgb) << ColorValue(c.color);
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
    EXPECT_EQ(TextToColor("255", clWhite), clRed);
    EXPECT_EQ(TextToColor("red", clWhite), clWhite);
    EXPECT_EQ(TextToColor("", clGreen), clGreen);
}

// The number rules of the object panels, without a window.

#include <gtest/gtest.h>

#include "editor/commands/ObjectCommands.h"

// The table pins EditEnterValue's rules: whole numbers clamp into Min..Max, while text that is not
// a whole number ("12.5", ".", "") gives no slider value.
TEST(ObjectCommandsTest, EnterRule)
{
    struct TCase {
        const char* Text;
        int Min, Max;
        std::optional<int> Slider;
    };
    // Clamping holds even past the int range: 99999999999 with Max 25 gives 25, -99999999999 gives
    // Min -360, and "0" with Min 1 gives 1.
    const TCase cases[] = {
        {"128", 0, 255, 128},       {"300", 0, 255, 255},       {"12.5", 0, 255, std::nullopt},
        {"", 0, 255, std::nullopt}, {"0", 1, 100, 1},           {"3", 1, 100, 3},
        {"1000", 1, 100, 100},      {"-400", -360, 360, -360},  {"-99999999999", -360, 360, -360},
        {"99999999999", 0, 25, 25}, {".", 0, 25, std::nullopt}, {"0", 0, 25, 0},
        {"25", 0, 25, 25},
    };
    for (const TCase& c : cases) EXPECT_EQ(EditEnterValue(c.Text, c.Min, c.Max), c.Slider) << c.Text;
}

TEST(ObjectCommandsTest, DialNumbers)
{
    for (auto [position, number] :
         {std::pair{0, 180}, {90, 270}, {179, 359}, {180, 0}, {270, 90}, {360, 180}}) {
        EXPECT_EQ(DialNumber(position), number) << position;
        // DialNumber adds 180 around the circle, so 90 gives 270 and 270 gives 90. The inverse
        // only returns 0..359, so position 360, shown as 180, comes back as 0.
        EXPECT_EQ(DialPositionOfNumber(number), position % 360) << number;
    }
}

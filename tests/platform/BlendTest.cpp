#include <gtest/gtest.h>

#include <cmath>

#include "platform/Blend.h"

TEST(Blend, MergeLeavesOrReplacesAtTheExtremes)
{
    const TColor32 background = Color32(10, 20, 30, 200);
    EXPECT_EQ(MergeColor(Color32(1, 2, 3), background, 255), Color32(1, 2, 3));
    EXPECT_EQ(MergeColor(Color32(1, 2, 3, 0), background, 255), background);
    EXPECT_EQ(MergeColor(Color32(1, 2, 3), background, 0), background);
    // Over a transparent pixel the foreground keeps its colour with its alpha scaled by the weight.
    EXPECT_EQ(MergeColor(Color32(1, 2, 3, 200), Color32(9, 9, 9, 0), 128), Color32(1, 2, 3, 200 * 128 / 255));
}

// Straight-alpha "over" in floating point; over backgrounds that are at least half opaque the integer merge
// stays within a few levels of it (its 8-bit steps lose colour over nearly transparent pixels).
TEST(Blend, MergeFollowsStraightAlphaOver)
{
    for (int fa = 1; fa < 255; fa += 23)
        for (int ba = 128; ba <= 255; ba += 15)
            for (int m : {64, 255}) {
                const TColor32 f = Color32(250, 100, 0, static_cast<uint8_t>(fa));
                const TColor32 b = Color32(0, 100, 250, static_cast<uint8_t>(ba));
                const TColor32 r = MergeColor(f, b, static_cast<uint8_t>(m));
                const double a = fa * m / 255.0 / 255.0, bb = ba / 255.0;
                const double ra = a + bb * (1 - a);
                EXPECT_NEAR(AlphaComponent(r), ra * 255, 1.5) << fa << " " << ba << " " << m;
                for (int shift : {0, 8, 16}) {
                    const double fc = (f >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
                    EXPECT_NEAR((r >> shift) & 0xFF, (fc * a + bc * bb * (1 - a)) / ra, 5)
                        << fa << " " << ba << " " << m << " channel " << shift;
                }
            }
}

TEST(Blend, BlendMovesEveryChannelByTheWeightedAlpha)
{
    EXPECT_EQ(BlendColor(Color32(255, 255, 255, 255), Color32(0, 0, 0, 255), 255),
              Color32(255, 255, 255, 255));
    EXPECT_EQ(BlendColor(Color32(255, 255, 255, 255), Color32(0, 0, 0, 255), 0), Color32(0, 0, 0, 255));
    EXPECT_EQ(BlendColor(Color32(255, 255, 255, 255), Color32(0, 0, 0, 255), 51), Color32(51, 51, 51, 255));
    EXPECT_EQ(BlendColor(Color32(200, 0, 0, 0), Color32(0, 0, 0, 255), 255), Color32(0, 0, 0, 255));
}

// The plain text layer keeps each glyph's outline flattened per cell height and moves it to the pen: a text
// must come out the same wherever it stands and whatever heights were drawn in between.

#include <gtest/gtest.h>

#include "platform/Bitmap32.h"
#include "platform/GlyphOutlines.h"
#include "platform/TextFace.h"

namespace {

class TextFaceDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
};

const std::u16string kText = u"Sigil quartz & wavy glyphs, 0123";

TBitmap32 Draw(TTextFace& face, int x, int y, int height)
{
    TBitmap32 bitmap(420, 90);
    bitmap.Clear(0);
    face.DrawText(bitmap, bitmap.BoundsRect(), x, y, kText, height, {}, 0xFF203080);
    return bitmap;
}

// Pixels of b that differ from a moved by (dx, dy); b's pixels with no counterpart in a must be empty.
int Differences(const TBitmap32& a, const TBitmap32& b, int dx, int dy)
{
    int differences = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const int ax = x - dx, ay = y - dy;
            const bool inside = ax >= 0 && ay >= 0 && ax < a.Width() && ay < a.Height();
            differences += b.Pixel(x, y) != (inside ? a.Pixel(ax, ay) : 0u);
        }
    return differences;
}

TEST_F(TextFaceDrawTest, ATextIsTheSameAtEveryPenAndAfterOtherHeights)
{
    TTextFace* face = TTextFace::Find("Liberation Sans", false, false);
    ASSERT_NE(face, nullptr);
    for (const int height : {9, 16, 37}) {
        const TBitmap32 first = Draw(*face, 4, 3, height);
        int inked = 0;
        for (const TColor32 c : first.Pixels()) inked += c != 0;
        ASSERT_GT(inked, 100) << height;
        // Elsewhere on the bitmap, after another height.
        Draw(*face, 4, 3, height + 1);
        EXPECT_EQ(Differences(first, Draw(*face, 21, 11, height), 17, 8), 0) << height;
        // After many heights, more glyphs than the face keeps flattened.
        for (int other = 40; other < 400; other += 9) Draw(*face, 0, 0, other);
        EXPECT_EQ(Differences(first, Draw(*face, 4, 3, height), 0, 0), 0) << height;
    }
}

}  // namespace

// The caches of a page's shapes are built on several threads at once. Texts of one font share its glyph
// cache, and the document's cache budget is asked for room by every thread. Run under ThreadSanitizer
// (preset "tsan") this shows that nothing races; in every build it shows that each render of a page, with
// cold glyph caches or warm ones, and with a budget that must drop caches (those shapes are then built one
// by one, as they are drawn), gives the same pixels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/Units.h"
#include "platform/ThreadPool.h"
#include "tests/ShadowPageScene.h"

namespace {

int Rounds()
{
    const char* text = std::getenv("SC_STRESS_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 6;
}

// A page of 24 shapes, every third one turned, in a document of its own, rendered whole.
TBitmap32 RenderFreshPage(int64_t budgetPixels)
{
    const std::unique_ptr<TBitmap32> bitmap = shadowpage::RenderPage(60, 40, 24, 6, 10, 6, budgetPixels);
    return bitmap ? *bitmap : TBitmap32();
}

TEST(PageRenderStressTest, ShapesBuiltOnThePoolGiveTheSamePixelsEveryTime)
{
    InitializeUnits();
    EXPECT_GE(SharedThreadPool().ThreadCount(), 1u);
    const TBitmap32 first = RenderFreshPage(0);
    ASSERT_FALSE(first.Empty());
    // Something was drawn: not every pixel is the first one.
    bool varied = false;
    for (const TColor32 c : first.Pixels()) varied = varied || c != first.Pixels()[0];
    ASSERT_TRUE(varied);
    for (int round = 0; round < Rounds(); ++round) {
        // A budget of a few shapes' caches: room is made as the shapes are drawn, one by one.
        const int64_t budget = round % 2 == 0 ? 0 : 3 * 60 * 60;
        const TBitmap32 again = RenderFreshPage(budget);
        ASSERT_EQ(again.Width(), first.Width());
        ASSERT_EQ(again.Height(), first.Height());
        ASSERT_TRUE(std::equal(first.Pixels().begin(), first.Pixels().end(), again.Pixels().begin()))
            << "round " << round;
    }
}

}  // namespace

// The GUI thread reads and changes pictures while the resource thread purges them as often as it can. Run
// under ThreadSanitizer (preset "tsan") this shows that no picture is read while another thread frees it
// and that nothing races; in every build it shows that no change is lost to a purge.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/Units.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/resources/dtpResource.h"
#include "platform/Colors.h"

namespace {

// SC_STRESS_ROUNDS makes a longer run; the default keeps the test short under the sanitizers.
int Rounds()
{
    const char* text = std::getenv("SC_STRESS_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 1500;
}

TEST(ResourceStressTest, PicturesStayWholeWhilePurgesRun)
{
    InitializeUnits();
    TdtpResourceThread thread;
    TResourceListScope scope(thread);
    TPurgeRules rules;
    rules.MaxKept = 3;
    rules.Interval = std::chrono::milliseconds(0);
    rules.MinAccesses = 0;
    rules.Wake = std::chrono::milliseconds(0);
    thread.SetRules(rules);

    constexpr int kCount = 12;
    std::vector<TResourcePtr<TdtpBitmapResource>> resources;
    std::vector<TColor32> colours;
    for (int i = 0; i < kCount; ++i) {
        TBitmap32 picture(24, 16);
        colours.push_back(Color32(static_cast<uint8_t>(i * 20), 50, 90));
        picture.Clear(colours.back());
        resources.push_back(MakeResource<TdtpBitmapResource>());
        resources.back()->SetBitmap(&picture);
    }

    thread.Start();
    int released = 0;
    for (int round = 0; round < Rounds(); ++round) {
        // More pictures held at once than a purge keeps: the first one held falls out of the kept ones
        // and only its lock saves it.
        std::vector<int> indexes;
        std::vector<TLockedResource<TBitmap32>> held;
        for (int k = 0; k < 4; ++k) {
            const int i = (round * 7 + k * 5) % kCount;
            if (resources[i]->GetLevel() < 2) ++released;
            indexes.push_back(i);
            held.push_back(resources[i]->Bitmap());
        }
        if (round % 4 == 0) PurgeResources();
        for (size_t k = 0; k < held.size(); ++k) {
            ASSERT_TRUE(held[k]);
            ASSERT_EQ(held[k]->Width(), 24);
            for (TColor32 pixel : held[k]->Pixels()) ASSERT_EQ(pixel, colours[indexes[k]]) << indexes[k];
        }
        if (round % 5 == 0) {
            const int i = indexes.front();
            colours[i] = Color32(static_cast<uint8_t>(round), static_cast<uint8_t>(i), 200);
            held.front()->Clear(colours[i]);
            resources[i]->Changed();
        }
        // Let go of everything, so that the resource thread gets the lock between rounds.
        held.clear();
        std::this_thread::yield();
    }
    thread.Stop();
    EXPECT_GT(released, 0) << "no purge ever ran";

    for (int i = 0; i < kCount; ++i) {
        resources[i]->ReleaseMemory();
        const auto bitmap = resources[i]->Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Pixel(3, 3), colours[i]) << "resource " << i;
    }
}

}  // namespace

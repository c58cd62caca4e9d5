// Byte maps move one channel of a bitmap in and out; the others stay.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Bitmap32.h"

TEST(ByteMap, ReadsAndWritesOneChannel)
{
    TBitmap32 b(2, 1);
    b.Pixel(0, 0) = 0x11223344;
    b.Pixel(1, 0) = 0xAABBCCDD;
    const struct {
        TConversionType channel;
        uint8_t first, second;
        uint32_t written;
    } cases[] = {
        {TConversionType::ctAlpha, 0x11, 0xAA, 0x55223344},
        {TConversionType::ctRed, 0x22, 0xBB, 0x11553344},
        {TConversionType::ctGreen, 0x33, 0xCC, 0x11225544},
        {TConversionType::ctBlue, 0x44, 0xDD, 0x11223355},
    };
    for (const auto& c : cases) {
        TByteMap map;
        map.ReadFrom(b, c.channel);
        ASSERT_EQ(map.Width(), 2);
        ASSERT_EQ(map.Height(), 1);
        EXPECT_EQ(map.Value(0, 0), c.first);
        EXPECT_EQ(map.Value(1, 0), c.second);
        map.Value(0, 0) = 0x55;
        TBitmap32 copy(b);
        map.WriteTo(copy, c.channel);
        EXPECT_EQ(copy.Pixel(0, 0), c.written);
        EXPECT_EQ(copy.Pixel(1, 0), b.Pixel(1, 0));
    }
    TByteMap map(3, 2);
    map.Clear(0x80);
    TBitmap32 other(1, 1);
    other.Clear(0xFFFFFFFF);
    map.WriteTo(other, TConversionType::ctAlpha);
    ASSERT_EQ(other.Width(), 3);
    EXPECT_EQ(other.Pixel(2, 1), 0x80000000u) << "a bitmap of another size starts cleared";
}

// SetSize clears whether the storage is reused, replaced by a small buffer or by a large one from the kernel,
// and a bitmap sized for overwrite keeps its geometry and can be written throughout.
TEST(Bitmap32, SetSizeClearsReusedAndFreshStorage)
{
    struct TCase {
        int Width, Height;
    };
    const TCase cases[] = {{10, 10}, {1500, 1000}, {700, 500}, {3000, 1000}, {5, 3}, {0, 0}, {2048, 1024}};
    TBitmap32 bitmap;
    for (const TCase& c : cases) {
        bitmap.SetSizeForOverwrite(c.Width, c.Height);
        EXPECT_EQ(bitmap.Width(), c.Width);
        EXPECT_EQ(bitmap.PixelCount(), int64_t{c.Width} * c.Height);
        bitmap.Clear(0xFF123456u);
        bitmap.SetSize(c.Height, c.Width);
        EXPECT_EQ(bitmap.Width(), c.Height);
        const auto pixels = bitmap.Pixels();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](TColor32 p) { return p == 0; }))
            << c.Width << " x " << c.Height;
        bitmap.SetSize(c.Width + 1, c.Height + 1);
        const auto grown = bitmap.Pixels();
        EXPECT_TRUE(std::all_of(grown.begin(), grown.end(), [](TColor32 p) { return p == 0; }))
            << c.Width << " x " << c.Height << " grown";
        bitmap.Clear(0xFF654321u);
    }
    TBitmap32 copy;
    copy.Assign(bitmap);
    EXPECT_EQ(copy.Pixel(copy.Width() - 1, copy.Height() - 1), 0xFF654321u);
}

// Large buffers given back are kept and handed to the next bitmap of their size: what the old bitmap held
// must never show through in a new one, while a bitmap sized for overwrite may take the buffer as it is.
TEST(Bitmap32, KeptLargeBuffersComeBackClear)
{
    struct TCase {
        int Width, Height;
    };
    const TCase cases[] = {{1500, 1500}, {1000, 1100}, {1500, 1500},
                           {2048, 1024}, {1500, 1500}, {1024, 2048}};
    for (const TCase& c : cases) {
        {
            TBitmap32 old(c.Width, c.Height);
            old.Clear(0xFF123456u);
        }
        TBitmap32 fresh(c.Width, c.Height);
        const auto pixels = fresh.Pixels();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](TColor32 p) { return p == 0; }))
            << c.Width << " x " << c.Height;
        fresh.Clear(0xFF654321u);
        TBitmap32 other;
        other.SetSize(c.Width, c.Height);
        const auto second = other.Pixels();
        EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](TColor32 p) { return p == 0; }))
            << c.Width << " x " << c.Height << " beside a live one";
    }
}

/*
 * Tests that bitmaps and raw streams written under a named XML child as SourceSize, CompressedSize
 * and Buffer read back intact. The fixture keeps one pugi document; Owner supplies its root child,
 * Packed returns the Pattern child beneath it, and SetText overwrites one field so a test can
 * damage what was written. Reload sends the document through text, as a saved project would. The
 * cases cover alternate Buffer text forms, a four-plane 32-bit form with alpha, and stream
 * position. They also cover absent data, which returns false and leaves the target untouched, and
 * inconsistent data, which throws EFormatError and leaves the target empty.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/Compressors.h"
#include "imaging/XmlBitmaps.h"
#include "platform/BmpCodec.h"
#include "platform/Codecs.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each pixel is opaque with random low 24 bits, so a seed always gives the same picture.
TBitmap32 Picture(int w, int h, unsigned seed)
{
    TBitmap32 b(w, h);
    std::mt19937 random(seed);
    for (auto& p : b.Pixels()) p = 0xFF000000u | (static_cast<TColor32>(random()) & 0xFFFFFF);
    return b;
}

// The size checks run first and && short-circuits, so std::equal only walks b's pixels when both
// have the same count.
bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin());
}

class XmlBitmaps : public ::testing::Test {
protected:
    pugi::xml_node Owner()
    {
        // Creates Owner on the first call and returns the same node afterwards, so every helper
        // works on one shared node.
        return FDocument.child("Owner") ? FDocument.child("Owner") : FDocument.append_child("Owner");
    }
    pugi::xml_node Packed() { return Owner().child("Pattern"); }
    // Tests call this only after a write, so the named child of Pattern already exists.
    void SetText(const char* child, const std::string& text)
    {
        Packed().child(child).text().set(text.c_str());
    }
    // Writes and reads the document as text, as a saved project would.
    void Reload()
    {
        const std::string text = xml::SaveDocument(FDocument);
        // The old tree is cleared before loading, so only nodes parsed from the text remain.
        FDocument.reset();
        xml::LoadDocument(FDocument, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "bad");
    }

    pugi::xml_document FDocument;
};

TEST_F(XmlBitmaps, RoundTripGivesTheSameBmp)
{
    const TBitmap32 original = Picture(5, 3, 1);  // odd width: rows carry padding
    WriteBitmapToXml(Owner(), "Pattern", &original);
    Reload();

    std::vector<std::string> names;
    for (auto child : Packed().children()) names.push_back(child.name());
    // The child order is checked after the text round trip, not just in the in-memory tree.
    EXPECT_EQ(names, (std::vector<std::string>{"SourceSize", "CompressedSize", "Buffer"}));
    const Bytes bmp = EncodeBmp(original, 24);
    EXPECT_EQ(xml::ReadInt64(Packed(), "SourceSize", 0), static_cast<int64_t>(bmp.size()));
    // SourceSize must equal the length of the 24-bit BMP, and CompressedSize the decoded Buffer
    // length.
    EXPECT_EQ(static_cast<int64_t>(Base64Decode(xml::NodeText(Packed().child("Buffer")))->size()),
              xml::ReadInt64(Packed(), "CompressedSize", 0));

    TBitmap32 loaded;
    ASSERT_TRUE(ReadBitmapFromXml(Owner(), "pattern", loaded));  // names match without regard to case
    EXPECT_TRUE(SamePixels(loaded, original));
    // Re-encoding the loaded bitmap must reproduce the written BMP byte for byte.
    EXPECT_EQ(EncodeBmp(loaded, 24), bmp);
}

TEST_F(XmlBitmaps, BufferTextForms)
{
    const TBitmap32 original = Picture(40, 20, 2);
    WriteBitmapToXml(Owner(), "Pattern", &original);
    // The packed bytes are decoded once, so each case re-encodes the same data in a different text
    // form.
    const Bytes packed = *Base64Decode(xml::NodeText(Packed().child("Buffer")));

    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"Base64 broken into lines", "\n" + Base64Encode(packed, 76) + "\n  "},
        {"two hex digits per byte", HexEncode(packed)},
    };
    for (const auto& c : cases) {
        SetText("Buffer", c.text);
        TBitmap32 loaded;
        ASSERT_TRUE(ReadBitmapFromXml(Owner(), "Pattern", loaded)) << c.name;
        EXPECT_TRUE(SamePixels(loaded, original)) << c.name;
    }
}

TEST_F(XmlBitmaps, FourPlaneFormKeepsAlpha)
{
    TBitmap32 original = Picture(7, 4, 3);
    // These two pixels get alpha values other than the 0xFF that Picture uses, so a reader that
    // drops alpha would fail the comparison.
    original.Pixel(2, 1) = 0x00123456;
    original.Pixel(6, 3) = 0x80FFFFFF;
    Bytes bmp = EncodeBmp(original, 32);
    // The 32-bit BMP bytes go through SplitPlanes in place with a count of 4 and are then stored
    // as a raw stream, not through WriteBitmapToXml.
    SplitPlanes(bmp.data(), bmp.data(), bmp.size(), 4);
    TMemoryStream stream(bmp);
    WriteStreamToXml(Owner(), "Pattern", &stream);

    TBitmap32 loaded;
    ASSERT_TRUE(ReadBitmap32FromXml(Owner(), "Pattern", loaded));
    EXPECT_TRUE(SamePixels(loaded, original));
}

TEST_F(XmlBitmaps, WritingLeavesTheStreamAsItWas)
{
    const Bytes bytes = {5, 5, 5, 5, 9, 1, 200};
    TMemoryStream stream(bytes);
    // A nonzero position shows that writing neither moves the stream nor skips the bytes before
    // it.
    stream.SetPosition(3);
    WriteStreamToXml(Owner(), "Pattern", &stream);
    EXPECT_EQ(stream.Data(), bytes);
    EXPECT_EQ(stream.Position(), 3);

    TMemoryStream read;
    ASSERT_TRUE(ReadStreamFromXml(Owner(), "Pattern", &read));
    EXPECT_EQ(read.Data(), bytes);
    // The stream filled by the read starts at position 0.
    EXPECT_EQ(read.Position(), 0);
}

TEST_F(XmlBitmaps, NothingToRead)
{
    TBitmap32 empty;
    WriteBitmapToXml(Owner(), "Pattern", &empty);
    // An empty bitmap and an empty stream write no Pattern child at all.
    EXPECT_FALSE(Packed());
    TMemoryStream emptyStream;
    WriteStreamToXml(Owner(), "Pattern", &emptyStream);
    EXPECT_FALSE(Packed());

    TBitmap32 target(2, 2);
    target.Clear(0xFF00FF00);
    // With nothing to read, the call returns false rather than throwing, and the target keeps its
    // size and fill.
    EXPECT_FALSE(ReadBitmapFromXml(Owner(), "Pattern", target));

    const TBitmap32 original = Picture(3, 3, 4);
    struct Case {
        const char* name;
        const char* remove;
        const char* child;
        const char* text;
    };
    const Case cases[] = {
        {"SourceSize 0", nullptr, "SourceSize", "0"},
        {"no CompressedSize", "CompressedSize", nullptr, nullptr},
        {"no SourceSize", "SourceSize", nullptr, nullptr},
        {"no Buffer", "Buffer", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh write, so only one field is damaged at a time.
        Owner().remove_child("Pattern");
        WriteBitmapToXml(Owner(), "Pattern", &original);
        if (c.remove) Packed().remove_child(c.remove);
        if (c.child) SetText(c.child, c.text);
        EXPECT_FALSE(ReadBitmapFromXml(Owner(), "Pattern", target)) << c.name;
        EXPECT_EQ(target.Width(), 2) << c.name;
        EXPECT_EQ(target.Pixel(0, 0), 0xFF00FF00u) << c.name;
    }
}

TEST_F(XmlBitmaps, SizesThatDoNotMatchAreRefused)
{
    const TBitmap32 original = Picture(9, 9, 5);
    WriteBitmapToXml(Owner(), "Pattern", &original);
    const int64_t source = xml::ReadInt64(Packed(), "SourceSize", 0);
    const int64_t compressed = xml::ReadInt64(Packed(), "CompressedSize", 0);
    const std::string buffer = xml::NodeText(Packed().child("Buffer"));

    struct Case {
        const char* name;
        const char* child;
        std::string text;
    };
    // Unlike a missing field, values that disagree with the Buffer or cannot be decoded raise
    // EFormatError, and the target is left empty.
    const Case cases[] = {
        {"CompressedSize one less", "CompressedSize", std::to_string(compressed - 1)},
        {"CompressedSize one more", "CompressedSize", std::to_string(compressed + 1)},
        {"SourceSize one more", "SourceSize", std::to_string(source + 1)},
        {"SourceSize huge", "SourceSize", "9000000000000"},
        {"SourceSize negative", "SourceSize", "-4"},
        {"Buffer no Base64", "Buffer", "***"},
        {"Buffer cut short", "Buffer", buffer.substr(0, buffer.size() / 2)},
    };
    for (const auto& c : cases) {
        Owner().remove_child("Pattern");
        WriteBitmapToXml(Owner(), "Pattern", &original);
        SetText(c.child, c.text);
        TBitmap32 target;
        EXPECT_THROW(ReadBitmapFromXml(Owner(), "Pattern", target), EFormatError) << c.name;
        EXPECT_TRUE(target.Empty()) << c.name;
    }
}

TEST_F(XmlBitmaps, StreamThatIsNoBmpRaises)
{
    // One hundred bytes of 7 decode and decompress fine but are not a BMP, so the failure comes
    // from the bitmap decoding step.
    TMemoryStream stream(Bytes(100, 7));
    WriteStreamToXml(Owner(), "Pattern", &stream);
    TBitmap32 target;
    try {
        ReadBitmapFromXml(Owner(), "Pattern", target);
        FAIL() << "no error";
    } catch (const EFormatError& e) {
        // The test requires this exact message text.
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/Compressors.h"
#include "platform/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Rle(const Bytes& src)
{
    Bytes out(RleEncodedBound(src.size()));
    out.resize(RleEncode(src, out));
    return out;
}

Bytes Frequency(const Bytes& src)
{
    Bytes out(FrequencyEncodedBound(src.size()));
    out.resize(FrequencyEncode(src, out));
    return out;
}

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Groups of three equal bytes, each group a new value: the run coder's worst case.
Bytes Triples(size_t groups)
{
    Bytes bytes;
    for (size_t g = 0; g < groups; ++g) bytes.insert(bytes.end(), 3, static_cast<uint8_t>(g * 7));
    return bytes;
}

// The working-buffer size an encoder could be given by the naive rule n + n div 4 + 19.
size_t NaiveBound(size_t n)
{
    return n + n / 4 + 19;
}

TEST(RleEncode, KnownVectors)
{
    struct Case {
        Bytes source;
        Bytes encoded;
    };
    const Case cases[] = {
        {FromText("AAAB"), {0xFF, 0x41, 0x02, 0x41, 0x42}},            // a run of two, then "AB"
        {Bytes(128, 0x41), {0x83, 0x41, 0xFF, 0x41}},                  // 126 then 2, never a run of one
        {FromText("AB"), {0x02, 0x41, 0x42}},                          // short sources are one literal
        {FromText("AAAABBBB"), {0xFE, 0x41, 0x01, 0x41, 0xFD, 0x42}},  // the run's last byte starts a literal
        {{}, {0x00}},
        {{0x07}, {0x01, 0x07}},
        {FromText("ABC"), {0x03, 0x41, 0x42, 0x43}},
        {Bytes(3, 0x41), {0xFE, 0x41}},
    };
    for (const auto& c : cases) EXPECT_EQ(Rle(c.source), c.encoded) << c.source.size() << " bytes";
}

TEST(RleEncode, LongLiteralsSplitAt127FromTheFront)
{
    Bytes source(300);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 2 ? i : 255 - i);
    const Bytes encoded = Rle(source);
    ASSERT_EQ(encoded.size(), 303u);
    EXPECT_EQ(encoded[0], 127);
    EXPECT_EQ(encoded[128], 127);
    EXPECT_EQ(encoded[256], 46);
}

TEST(FrequencyEncode, HandDerivedLayout)
{
    // "ABA": A takes place 0 (class 0, no code), B place 1 (class 1, code 0). The exchange order leaves the
    // unused values 2..19 at places 2..19, and place 19 has count 0, so T = 19.
    Bytes expected = {3, 0, 0, 0, 35, 0, 0, 0, 34, 0, 0, 0, 19, 0x41, 0x42};
    for (uint8_t v = 2; v <= 19; ++v) expected.push_back(v);
    expected.insert(expected.end(), {0x04, 0x00, 0x00});  // classes 0,1,0; empty 4-bit and 1-bit streams
    EXPECT_EQ(Frequency(FromText("ABA")), expected);
}

TEST(FrequencyEncode, LengthsOfAreasAndTable)
{
    const Bytes empty = Frequency({});
    EXPECT_EQ(empty.size(), 36u);
    EXPECT_EQ(empty[12], 19);

    // The 2-bit area is n div 4 + 1 bytes: 2 for four symbols, 1 for three. With one value the rest is
    // two empty padding bytes.
    EXPECT_EQ(Frequency(Bytes(4, 9)).size(), 13u + 20 + 2 + 2);
    EXPECT_EQ(Frequency(Bytes(3, 9)).size(), 13u + 20 + 1 + 2);

    // 256 distinct values: no place has count 0, the table is full.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Frequency(all)[12], 255);
}

TEST(Codecs, EncodersNeedMoreThanTheNaiveWorkingBuffer)
{
    const Bytes noise = RandomBytes(1000, 1);
    EXPECT_GT(Frequency(noise).size(), NaiveBound(noise.size()));
    const Bytes triples = Triples(300);
    EXPECT_GT(Rle(triples).size(), NaiveBound(triples.size()));
    EXPECT_LE(Rle(triples).size(), RleEncodedBound(triples.size()));
}

TEST(Codecs, RoundTrips)
{
    Bytes distinct(256);
    for (int i = 0; i < 256; ++i) distinct[i] = static_cast<uint8_t>(i);
    Bytes runs;
    for (size_t length : {126, 127, 128, 129, 1, 2, 3, 254, 255, 256}) {
        runs.insert(runs.end(), length, static_cast<uint8_t>(length));
    }
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"all equal", Bytes(10000, 0xAB)},
        {"256 distinct", distinct},
        {"random noise", RandomBytes(100000, 2)},
        {"small noise", RandomBytes(37, 3)},
        {"runs of 126 to 129", runs},
        {"triples", Triples(1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.bytes.size();

        Bytes rleOut;
        RleDecode(Rle(c.bytes), rleOut, n);
        EXPECT_EQ(rleOut, c.bytes);

        Bytes freqOut;
        FrequencyDecode(Frequency(c.bytes), freqOut, n);
        EXPECT_EQ(freqOut, c.bytes);

        Bytes work = c.bytes;
        Bytes packed(FrequencyEncodedBound(n));
        packed.resize(DeltaFrequencyEncode(work, packed));
        Bytes deltaOut;
        DeltaFrequencyDecode(packed, deltaOut, n);
        EXPECT_EQ(deltaOut, c.bytes);

        EXPECT_EQ(DecompressBytes(CompressBytes(c.bytes), n), c.bytes);
    }
}

TEST(Codecs, PipelineFindsLongRunsAfterTheDelta)
{
    // A gradient is one repeated difference after the delta step, so it packs to almost nothing.
    Bytes gradient(60000);
    for (size_t i = 0; i < gradient.size(); ++i) gradient[i] = static_cast<uint8_t>(i * 3);
    EXPECT_LT(CompressBytes(gradient).size(), 200u);
}

TEST(RleDecode, RefusesBadData)
{
    struct Case {
        const char* name;
        Bytes data;
        size_t maxCount;
    };
    const Case cases[] = {
        {"control byte -128", {0x80, 0x41}, 1000},      {"literal past the end", {0x05, 0x41, 0x42}, 1000},
        {"run without its byte", {0xFE}, 1000},         {"output over the limit", {0x81, 0x41}, 127},
        {"literal over the limit", {0x03, 1, 2, 3}, 2},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_THROW(RleDecode(c.data, out, c.maxCount), EFormatError) << c.name;
    }
    Bytes out;
    RleDecode(Bytes{0x81, 0x41, 0x00}, out, 128);  // -127 repeats 128 times; 0 is an empty literal
    EXPECT_EQ(out, Bytes(128, 0x41));
}

TEST(FrequencyDecode, RefusesBadData)
{
    const Bytes good = Frequency(RandomBytes(500, 4));
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The first class-3 byte follows the table and the 2-bit area; 19 + 255 lies beyond any table.
    const size_t firstClass3 = 13 + good[12] + 1 + 500 / 4 + 1;
    const Bytes placeBeyondTable = patched(firstClass3, {0xFF});

    struct Case {
        const char* name;
        Bytes data;
        size_t maxCount;
    };
    const Case cases[] = {
        {"shorter than the head", Bytes(good.begin(), good.begin() + 12), 1000},
        {"count above the limit", good, 499},
        {"count larger than the classes", patched(0, {0xFF, 0xFF, 0, 0}), 1 << 20},
        {"1-bit stream outside", patched(4, {0xFF, 0xFF, 0, 0}), 1000},
        {"4-bit stream outside", patched(8, {0xFF, 0xFF, 0, 0}), 1000},
        {"truncated", Bytes(good.begin(), good.end() - 40), 1000},
        {"class-3 place beyond the table", placeBeyondTable, 1000},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_THROW(FrequencyDecode(c.data, out, c.maxCount), EFormatError) << c.name;
    }
}

TEST(DecompressBytes, RefusesSizesThatDoNotMatch)
{
    const Bytes source = RandomBytes(1000, 5);
    const Bytes packed = CompressBytes(source);
    EXPECT_THROW(DecompressBytes(packed, 999), EFormatError);
    EXPECT_THROW(DecompressBytes(packed, 1001), EFormatError);
    EXPECT_THROW(DecompressBytes(Bytes(packed.begin(), packed.begin() + 20), 1000), EFormatError);
    // A stated size far beyond what the bytes can hold is refused before anything is allocated.
    EXPECT_THROW(DecompressBytes(Bytes(40, 0), size_t{1} << 40), EFormatError);
}

TEST(Planes, SplitAndMerge)
{
    const Bytes interleaved = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 9, 8};
    Bytes planar(interleaved.size());
    ASSERT_EQ(SplitPlanes(interleaved.data(), planar.data(), interleaved.size(), 3), 0);
    EXPECT_EQ(planar, (Bytes{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 9, 8}));

    Bytes inPlace = planar;
    ASSERT_EQ(MergePlanes(inPlace.data(), inPlace.data(), inPlace.size(), 3), 0);
    EXPECT_EQ(inPlace, interleaved);

    Bytes any(8);
    EXPECT_EQ(SplitPlanes(any.data(), any.data(), any.size(), 0), kCodecBadArgument);
    EXPECT_EQ(SplitPlanes(any.data(), any.data(), any.size(), 9), kCodecBadArgument);
    EXPECT_EQ(SplitPlanes(nullptr, any.data(), any.size(), 3), kCodecBadArgument);
    EXPECT_EQ(MergePlanes(any.data(), any.data(), any.size(), 9), kCodecBadArgument);
}

TEST(Delta, EncodesDifferencesInPlace)
{
    Bytes bytes = {10, 12, 11, 255, 0};
    ASSERT_EQ(DeltaEncode(bytes.data(), bytes.size(), bytes.data()), 0);
    EXPECT_EQ(bytes, (Bytes{10, 2, 255, 244, 1}));
    ASSERT_EQ(DeltaDecode(bytes.data(), bytes.size(), bytes.data()), 0);
    EXPECT_EQ(bytes, (Bytes{10, 12, 11, 255, 0}));
    EXPECT_EQ(DeltaEncode(nullptr, 1, bytes.data()), kCodecNoSource);
    EXPECT_EQ(DeltaDecode(bytes.data(), 1, nullptr), kCodecNoTarget);
}

}  // namespace

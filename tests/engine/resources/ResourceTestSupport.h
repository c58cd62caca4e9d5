#pragma once
// Helpers shared by the resource tests: small stand-in picture formats registered under their own
// extensions (one that reads and writes streams, one that only reads files, one that reads but cannot
// write), pictures to store, and the bytes a resource's XML embeds.

#include <cstdint>
#include <cstring>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "imaging/dtpRasterFormats.h"
#include "platform/BinaryIO.h"
#include "platform/Bitmap32.h"
#include "platform/Codecs.h"
#include "platform/Streams.h"
#include "platform/XmlHelper.h"

namespace resource_test {

using Bytes = std::vector<uint8_t>;

// "FAKE", Int32 width, Int32 height, then the pixels as little-endian words.
inline Bytes EncodeFake(const TBitmap32& bitmap)
{
    Bytes bytes{'F', 'A', 'K', 'E'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(bitmap.Width()));
    put32(static_cast<uint32_t>(bitmap.Height()));
    for (TColor32 pixel : bitmap.Pixels()) put32(static_cast<uint32_t>(pixel));
    return bytes;
}

inline void DecodeFake(TStream& stream, TBitmap32& bitmap)
{
    const Bytes bytes = stream.ReadRemaining();
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "FAKE", 4) != 0) throw ERasterError("not fake");
    const int width = static_cast<int>(get32(4));
    const int height = static_cast<int>(get32(8));
    if (width < 0 || height < 0 || bytes.size() != 12 + size_t(width) * size_t(height) * 4)
        throw ERasterError("not fake");
    bitmap.SetSize(width, height);
    for (size_t i = 0; i < bitmap.Pixels().size(); ++i)
        bitmap.Bits()[i] = static_cast<TColor32>(get32(12 + 4 * i));
}

class TFakeRaster : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TFakeRaster";
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint&, int) override
    {
        DecodeFake(stream, bitmap);
    }
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override { stream.WriteBuffer(EncodeFake(bitmap)); }
};

// Like a JPEG 2000 reader: files only.
class TFakeFileOnlyRaster : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TFakeFileOnlyRaster";
    void LoadFromFile(const std::string& fileName, TBitmap32& bitmap, TPoint&, int) override
    {
        TFileStream file(fileName, fmOpenRead);
        DecodeFake(file, bitmap);
    }
};

// Reads, but has no writer.
class TFakeReadOnlyRaster : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TFakeReadOnlyRaster";
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint&, int) override
    {
        DecodeFake(stream, bitmap);
    }
};

inline void RegisterFakeFormats()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterRasterFormat(RasterClassOf<TFakeRaster>(), "Fake", ".fak;",
                             rcLoadFromStream | rcLoadFromFile | rcSaveToStream | rcSaveToFile);
        RegisterRasterFormat(RasterClassOf<TFakeFileOnlyRaster>(), "Fake file only", ".ffo;", rcLoadFromFile);
        RegisterRasterFormat(RasterClassOf<TFakeReadOnlyRaster>(), "Fake read only", ".fnw;",
                             rcLoadFromStream | rcLoadFromFile);
    });
}

// A picture whose every pixel differs from its neighbours, so that a lost or shifted pixel shows.
inline TBitmap32 Picture(int width, int height, uint32_t seed = 1)
{
    TBitmap32 bitmap(width, height);
    uint32_t state = seed * 2654435761u + 1;
    for (TColor32& pixel : bitmap.Pixels()) {
        state = state * 1664525u + 1013904223u;
        pixel = static_cast<TColor32>(state | 0xFF000000u);
    }
    return bitmap;
}

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin());
}

// The bytes a resource element embeds in its "Data" element (empty when it has none).
inline Bytes EmbeddedBytes(pugi::xml_node resource)
{
    const pugi::xml_node data = xml::FindChild(resource, "Data");
    if (!data) return {};
    return Base64Decode(xml::ReadString(data, "Buffer", "")).value_or(Bytes{});
}

inline std::vector<std::string> ChildNames(pugi::xml_node node)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children()) names.emplace_back(child.name());
    return names;
}

}  // namespace resource_test

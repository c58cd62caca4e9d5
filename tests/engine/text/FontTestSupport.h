#pragma once
// "Fonts.dat" streams written byte by byte for the font tests, so that layouts can be checked on glyphs of
// known shape without any installed face.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/dtpTruetypeFonts.h"
#include "platform/BinaryIO.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

struct GlyphSpec {
    char16_t Char = 0;
    int Advance = 0;
    int BlackBoxX = 1;
    bool HasOutline = false;
    std::vector<std::vector<TFixedPoint>> Lines = {};  // 16.16 font units, y down
};

struct FontSpec {
    std::string Name;  // written as these bytes
    uint8_t Style = 0;
    int Ascent = 905;
    int Descent = 212;
    int RefCount = 1;
    std::vector<GlyphSpec> Glyphs;
};

inline TFixedPoint Units(double x, double y)
{
    return {static_cast<int32_t>(x * 65536), static_cast<int32_t>(y * 65536)};
}

// A square glyph of side units above the baseline, wound (0,0) (side,0) (side,-side) (0,-side): a negative
// signed area with y down.
inline GlyphSpec SquareGlyph(char16_t ch, int advance, double side)
{
    return {ch,
            advance,
            static_cast<int>(side),
            true,
            {{Units(0, 0), Units(side, 0), Units(side, -side), Units(0, -side)}}};
}

inline void WriteFont(TBinaryWriter& w, const FontSpec& font)
{
    w.WriteI32(static_cast<int32_t>(font.Name.size()));
    w.WriteBytes({reinterpret_cast<const uint8_t*>(font.Name.data()), font.Name.size()});
    w.WriteU8(font.Style);
    w.WriteI32(font.Ascent);
    w.WriteI32(font.Descent);
    w.WriteI32(font.RefCount);
    w.WriteI32(static_cast<int32_t>(font.Glyphs.size()));
    for (const GlyphSpec& g : font.Glyphs) {
        w.WriteU16(g.Char);
        for (int v : {g.Advance, g.Advance, 0, 0, g.BlackBoxX, 1}) w.WriteI32(v);
        w.WriteU8(g.HasOutline ? 1 : 0);
        if (!g.HasOutline) continue;
        w.WriteI32(static_cast<int32_t>(g.Lines.size()));
        for (const auto& line : g.Lines) {
            w.WriteI32(static_cast<int32_t>(line.size()));
            for (const TFixedPoint p : line) {
                w.WriteI32(p.X);
                w.WriteI32(p.Y);
            }
        }
    }
}

inline Bytes FontsDat(const std::vector<FontSpec>& fonts)
{
    Bytes bytes;
    TBinaryWriter w(bytes);
    w.WriteBytes({reinterpret_cast<const uint8_t*>("FNT"), 3});
    w.WriteU16(256);
    w.WriteI32(static_cast<int32_t>(fonts.size()));
    for (const FontSpec& font : fonts) WriteFont(w, font);
    return bytes;
}

inline void Load(TdtpFontManager& manager, const Bytes& bytes)
{
    TMemoryStream stream{Bytes(bytes)};
    manager.LoadFromStream(stream);
}

inline Bytes Save(const TdtpFontManager& manager)
{
    TMemoryStream stream;
    manager.SaveToStream(stream);
    return Bytes(stream.Bytes().begin(), stream.Bytes().end());
}

}  // namespace fonttest

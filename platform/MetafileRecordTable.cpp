/*
 * Maps each EMF record type and WMF function number to a minimum size, an optional checker and a
 * family, and runs those checks on one record at a time. The reader looks up each record with
 * EmfRecordKind or WmfRecordKind and passes the result to CheckRecord, which enforces the fixed
 * size before any checker reads fields past it. Checkers throw EMetafileError at the first bad
 * count, offset, object index or bitmap. They share one TRecordChecks per file, which carries the
 * handle count and a running bitmap pixel total. Types missing from both tables resolve to an
 * entry with no size and no checker.
 */
#include "platform/MetafileRecordTable.h"

#include <uemf.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace metafile {
namespace {

// ---- EMF checks ----

void CheckEmfDib(const TRecordView& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                 uint32_t usage, int64_t& totalPixels)
{
    // A zero header size means the record carries no bitmap.
    if (cbBmi == 0) return;
    const auto header = r.Sub(offBmi, cbBmi);
    const auto bits = r.Sub(offBits, cbBits);
    const TDibLayout dib = CheckDib(header, bits, usage);
    totalPixels += int64_t{dib.Width} * std::abs(int64_t{dib.Height});
    // totalPixels accumulates across every record of the file, so several small bitmaps can still
    // exceed the file limit.
    if (totalPixels > kMaxFileDibPixels) throw EMetafileError("Metafile bitmaps are too large");
}

void CheckHandle(uint32_t index, int handles, bool allowStock)
{
    // A stock reference has its top bit set, and only low values up to 19 are accepted. Other
    // indexes must fall between 1 and handles - 1; with handles 4, only 1, 2 and 3 pass.
    if (allowStock && (index & 0x80000000u)) {
        if ((index & 0x7FFFFFFFu) > 19) throw EMetafileError("Metafile stock object is invalid");
        return;
    }
    if (index == 0 || index >= static_cast<uint32_t>(handles))
        throw EMetafileError("Metafile object index is invalid");
}

// Points of a poly record: the count at 24, points of pointSize bytes from 28.
template <uint64_t kPointSize>
void CheckPoints(const TRecordView& r, uint32_t, TRecordChecks&)
{
    // For example, a 16-bit polyline with count 3 needs 12 bytes from offset 28, so the record
    // must be at least 40 bytes.
    const uint32_t count = r.U32(24);
    if (count > kMaxPointsPerRecord) throw EMetafileError("Metafile record has too many points");
    r.Need(28, uint64_t{count} * kPointSize);
}

template <uint64_t kPointSize>
void CheckPolyPoints(const TRecordView& r, uint32_t, TRecordChecks&)
{
    const uint32_t polys = r.U32(24);
    const uint32_t total = r.U32(28);
    if (polys > kMaxPolygonsPerRecord || total > kMaxPointsPerRecord)
        throw EMetafileError("Metafile record has too many points");
    // Polygon counts come first, then the points. For example, 2 polygons with 7 points at 4 bytes
    // each need 8 + 28 = 36 bytes from offset 32.
    r.Need(32, uint64_t{polys} * 4 + uint64_t{total} * kPointSize);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < polys; ++i) sum += r.U32(32 + 4 * uint64_t{i});
    // The per-polygon counts must sum to exactly the declared total, so later code can trust
    // either value.
    if (sum != total) throw EMetafileError("Metafile polygon counts do not add up");
}

void CheckObject(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    CheckHandle(r.U32(8), checks.Handles, false);
}

void CheckObjectOrStock(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    CheckHandle(r.U32(8), checks.Handles, true);
}

void CheckExtPen(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    CheckHandle(r.U32(8), checks.Handles, false);
    const uint32_t entries = r.U32(48);
    // Up to 16 style entries are accepted, each 4 bytes from offset 52. The pen's bitmap is always
    // checked with usage 0.
    if (entries > 16) throw EMetafileError("Metafile pen style is invalid");
    r.Need(52, uint64_t{entries} * 4);
    CheckEmfDib(r, r.U32(12), r.U32(16), r.U32(20), r.U32(24), 0, checks.DibPixels);
}

void CheckPatternBrush(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    CheckHandle(r.U32(8), checks.Handles, false);
    // The usage value at offset 12 sets the colour entry size for the brush bitmap.
    CheckEmfDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12), checks.DibPixels);
}

void CheckRegion(const TRecordView& r, uint32_t, TRecordChecks&)
{
    const uint32_t cb = r.U32(8);
    // cb is the length of the region data that starts at offset 16.
    r.Need(16, cb);
    if (cb > 0) {
        const uint32_t count = r.U32(16 + 8);
        // The region data has a 32-byte header followed by 16-byte entries counted at its offset
        // 8. For example, cb 64 allows up to 2 entries.
        if (cb < 32 || count > kMaxPointsPerRecord || uint64_t{count} * 16 > cb - 32)
            throw EMetafileError("Metafile region is invalid");
    }
}

void CheckStretchDiBits(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    CheckEmfDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64), checks.DibPixels);
}

void CheckBlt(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    // Bitmap fields sit at offsets 80 to 96 in both blit records, so one checker serves both fixed
    // sizes.
    CheckEmfDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80), checks.DibPixels);
}

void CheckExtTextOut(const TRecordView& r, uint32_t type, TRecordChecks&)
{
    const uint32_t chars = r.U32(44);
    if (chars > kMaxTextChars) throw EMetafileError("Metafile text is too long");
    // Text starts at the offset stored at 48 and takes 2 bytes per character in the wide form, 1
    // otherwise. A nonzero offset at 72 must reach 4 bytes per character.
    r.Need(r.U32(48), uint64_t{chars} * (type == U_EMR_EXTTEXTOUTW ? 2 : 1));
    if (r.U32(72) != 0) r.Need(r.U32(72), uint64_t{chars} * 4);
}

using enum TRecordFamily;

// Each entry gives a type, the minimum record size including the 8-byte type and size fields (0
// means none), a checker and a family.
constexpr TRecordKind kEmfKinds[] = {
    {U_EMR_POLYBEZIER, 0, CheckPoints<8>, Shapes},
    {U_EMR_POLYGON, 0, CheckPoints<8>, Shapes},
    {U_EMR_POLYLINE, 0, CheckPoints<8>, Shapes},
    {U_EMR_POLYBEZIERTO, 0, CheckPoints<8>, Shapes},
    {U_EMR_POLYLINETO, 0, CheckPoints<8>, Shapes},
    {U_EMR_POLYBEZIER16, 0, CheckPoints<4>, Shapes},
    {U_EMR_POLYGON16, 0, CheckPoints<4>, Shapes},
    {U_EMR_POLYLINE16, 0, CheckPoints<4>, Shapes},
    {U_EMR_POLYBEZIERTO16, 0, CheckPoints<4>, Shapes},
    {U_EMR_POLYLINETO16, 0, CheckPoints<4>, Shapes},
    {U_EMR_POLYPOLYLINE, 0, CheckPolyPoints<8>, Shapes},
    {U_EMR_POLYPOLYGON, 0, CheckPolyPoints<8>, Shapes},
    {U_EMR_POLYPOLYLINE16, 0, CheckPolyPoints<4>, Shapes},
    {U_EMR_POLYPOLYGON16, 0, CheckPolyPoints<4>, Shapes},
    {U_EMR_MOVETOEX, 16, nullptr, Shapes},
    {U_EMR_LINETO, 16, nullptr, Shapes},
    {U_EMR_RECTANGLE, 24, nullptr, Shapes},
    {U_EMR_ELLIPSE, 24, nullptr, Shapes},
    {U_EMR_ROUNDRECT, 32, nullptr, Shapes},
    {U_EMR_ARC, 40, nullptr, Shapes},
    {U_EMR_CHORD, 40, nullptr, Shapes},
    {U_EMR_PIE, 40, nullptr, Shapes},
    {U_EMR_ARCTO, 40, nullptr, Other},
    {U_EMR_SETPIXELV, 20, nullptr, Shapes},
    {U_EMR_BEGINPATH, 0, nullptr, Shapes},
    {U_EMR_ENDPATH, 0, nullptr, Shapes},
    {U_EMR_ABORTPATH, 0, nullptr, Shapes},
    {U_EMR_CLOSEFIGURE, 0, nullptr, Shapes},
    {U_EMR_FILLPATH, 0, nullptr, Shapes},
    {U_EMR_STROKEANDFILLPATH, 0, nullptr, Shapes},
    {U_EMR_STROKEPATH, 0, nullptr, Shapes},

    {U_EMR_SETWINDOWEXTEX, 16, nullptr, State},
    {U_EMR_SETWINDOWORGEX, 16, nullptr, State},
    {U_EMR_SETVIEWPORTEXTEX, 16, nullptr, State},
    {U_EMR_SETVIEWPORTORGEX, 16, nullptr, State},
    {U_EMR_SETMAPMODE, 12, nullptr, State},
    {U_EMR_SETBKMODE, 12, nullptr, State},
    {U_EMR_SETPOLYFILLMODE, 12, nullptr, State},
    {U_EMR_SETROP2, 12, nullptr, State},
    {U_EMR_SETTEXTALIGN, 12, nullptr, State},
    {U_EMR_SETTEXTCOLOR, 12, nullptr, State},
    {U_EMR_SETBKCOLOR, 12, nullptr, State},
    {U_EMR_SAVEDC, 0, nullptr, State},
    {U_EMR_RESTOREDC, 12, nullptr, State},
    {U_EMR_SETWORLDTRANSFORM, 32, nullptr, State},
    {U_EMR_MODIFYWORLDTRANSFORM, 36, nullptr, State},
    {U_EMR_SELECTCLIPPATH, 12, nullptr, State},
    {U_EMR_INTERSECTCLIPRECT, 24, nullptr, State},
    {U_EMR_EXCLUDECLIPRECT, 24, nullptr, State},
    {U_EMR_EXTSELECTCLIPRGN, 16, CheckRegion, State},

    {U_EMR_SELECTOBJECT, 12, CheckObjectOrStock, Objects},
    {U_EMR_DELETEOBJECT, 12, CheckObject, Objects},
    {U_EMR_CREATEPEN, 28, CheckObject, Objects},
    {U_EMR_CREATEBRUSHINDIRECT, 24, CheckObject, Objects},
    {U_EMR_EXTCREATEPEN, 52, CheckExtPen, Objects},
    {U_EMR_CREATEDIBPATTERNBRUSHPT, 32, CheckPatternBrush, Objects},
    {U_EMR_CREATEMONOBRUSH, 32, CheckPatternBrush, Objects},
    {U_EMR_EXTCREATEFONTINDIRECTW, 12 + 92, CheckObject, Objects},
    {U_EMR_CREATEPALETTE, 12, CheckObject, Objects},

    {U_EMR_STRETCHDIBITS, 80, CheckStretchDiBits, Bitmaps},
    {U_EMR_BITBLT, 100, CheckBlt, Bitmaps},
    {U_EMR_STRETCHBLT, 108, CheckBlt, Bitmaps},

    {U_EMR_EXTTEXTOUTA, 76, CheckExtTextOut, Text},
    {U_EMR_EXTTEXTOUTW, 76, CheckExtTextOut, Text},
};

// ---- WMF checks ----

void CheckWmfObject(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    // The index is the first parameter after the 6-byte record header. Index 0 is accepted here,
    // unlike in the EMF check.
    if (r.U16(6) >= checks.Handles) throw EMetafileError("Windows metafile object index is invalid");
}

void CheckWmfPoints(const TRecordView& r, uint32_t, TRecordChecks&)
{
    // Each point takes 4 bytes: two 16-bit coordinates.
    r.Need(8, uint64_t{r.U16(6)} * 4);
}

void CheckWmfPolyPolygon(const TRecordView& r, uint32_t, TRecordChecks&)
{
    const uint16_t polys = r.U16(6);
    r.Need(8, uint64_t{polys} * 2);
    uint64_t total = 0;
    // For example, 2 polygons with counts 3 and 5 need 4 count bytes, then 8 × 4 = 32 point bytes
    // from offset 12.
    for (uint16_t i = 0; i < polys; ++i) total += r.U16(8 + 2 * uint64_t{i});
    if (total > kMaxPointsPerRecord) throw EMetafileError("Windows metafile has too many points");
    r.Need(8 + uint64_t{polys} * 2, total * 4);
}

void CheckWmfTextOut(const TRecordView& r, uint32_t, TRecordChecks&)
{
    const int16_t count = r.I16(6);
    if (count < 0) throw EMetafileError("Windows metafile text is invalid");
    // The text length is rounded up to an even byte count, plus 4 bytes of trailing fields. For
    // example, count 5 needs 6 + 4 = 10 bytes from offset 8.
    r.Need(8, ((uint64_t(count) + 1) & ~uint64_t{1}) + 4);
}

void CheckWmfExtTextOut(const TRecordView& r, uint32_t, TRecordChecks&)
{
    const int16_t count = r.I16(10);
    if (count < 0) throw EMetafileError("Windows metafile text is invalid");
    const uint16_t options = r.U16(12);
    // If either option bit in 0x0006 is set, 8 bytes precede the text.
    const uint64_t textAt = 14 + ((options & 0x0006) ? 8 : 0);
    r.Need(textAt, uint64_t(count));
}

void AddPackedDib(const TRecordView& r, uint64_t at, uint32_t usage, TRecordChecks& checks)
{
    // The packed bitmap spans the rest of the record; the reader enforces the file pixel limit
    // after each record.
    const TDibLayout dib = CheckPackedDib(r.Sub(at, r.Size() - at), usage);
    checks.DibPixels += int64_t{dib.Width} * std::abs(int64_t{dib.Height});
}

void CheckWmfStretchDib(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    AddPackedDib(r, 28, r.U16(10), checks);
}

void CheckWmfDibBlt(const TRecordView& r, uint32_t function, TRecordChecks& checks)
{
    const uint64_t fixed = function == 0x0B41 ? 26 : 22;
    // For example, a DIBBITBLT record of 24 bytes holds no bitmap and is not checked further.
    if (r.Size() > fixed + 2) AddPackedDib(r, fixed, 0, checks);  // otherwise no bitmap: a pattern fill
}

void CheckWmfPatternBrush(const TRecordView& r, uint32_t, TRecordChecks& checks)
{
    // BS_PATTERN brushes (style 3) carry a 16-bit bitmap this reader does not draw.
    if (r.U16(6) != 3) AddPackedDib(r, 10, r.U16(8), checks);
}

constexpr TRecordKind kWmfKinds[] = {
    {0x0213, 10, nullptr, Shapes},             // LINETO
    {0x0214, 10, nullptr, Shapes},             // MOVETO
    {0x0418, 14, nullptr, Shapes},             // ELLIPSE
    {0x041B, 14, nullptr, Shapes},             // RECTANGLE
    {0x061C, 18, nullptr, Shapes},             // ROUNDRECT
    {0x0817, 22, nullptr, Shapes},             // ARC
    {0x081A, 22, nullptr, Shapes},             // PIE
    {0x0830, 22, nullptr, Shapes},             // CHORD
    {0x041F, 14, nullptr, Shapes},             // SETPIXEL
    {0x0324, 8, CheckWmfPoints, Shapes},       // POLYGON
    {0x0325, 8, CheckWmfPoints, Shapes},       // POLYLINE
    {0x0538, 8, CheckWmfPolyPolygon, Shapes},  // POLYPOLYGON

    {0x0201, 10, nullptr, State},        // SETBKCOLOR
    {0x0209, 10, nullptr, State},        // SETTEXTCOLOR
    {0x0102, 8, nullptr, State},         // SETBKMODE
    {0x0103, 8, nullptr, State},         // SETMAPMODE
    {0x0104, 8, nullptr, State},         // SETROP2
    {0x0106, 8, nullptr, State},         // SETPOLYFILLMODE
    {0x012E, 8, nullptr, State},         // SETTEXTALIGN
    {0x001E, 0, nullptr, State},         // SAVEDC
    {0x0127, 8, nullptr, State},         // RESTOREDC
    {0x020B, 10, nullptr, State},        // SETWINDOWORG
    {0x020C, 10, nullptr, State},        // SETWINDOWEXT
    {0x020F, 10, nullptr, State},        // OFFSETWINDOWORG
    {0x0410, 14, nullptr, State},        // SCALEWINDOWEXT
    {0x0415, 14, nullptr, State},        // EXCLUDECLIPRECT
    {0x0416, 14, nullptr, State},        // INTERSECTCLIPRECT
    {0x012C, 8, CheckWmfObject, Other},  // SELECTCLIPREGION
    {0x0234, 8, CheckWmfObject, Other},  // SELECTPALETTE

    {0x012D, 8, CheckWmfObject, Objects},         // SELECTOBJECT
    {0x01F0, 8, CheckWmfObject, Objects},         // DELETEOBJECT
    {0x02FA, 16, nullptr, Objects},               // CREATEPENINDIRECT
    {0x02FC, 14, nullptr, Objects},               // CREATEBRUSHINDIRECT
    {0x02FB, 6 + 18, nullptr, Objects},           // CREATEFONTINDIRECT
    {0x0142, 10, CheckWmfPatternBrush, Objects},  // DIBCREATEPATTERNBRUSH
    {0x00F7, 0, nullptr, Objects},                // CREATEPALETTE
    {0x01F9, 0, nullptr, Objects},                // CREATEPATTERNBRUSH
    {0x06FF, 0, nullptr, Objects},                // CREATEREGION

    {0x061D, 18, nullptr, Bitmaps},             // PATBLT
    {0x0F43, 28, CheckWmfStretchDib, Bitmaps},  // STRETCHDIB
    {0x0B41, 26, CheckWmfDibBlt, Bitmaps},      // DIBSTRETCHBLT
    {0x0940, 22, CheckWmfDibBlt, Bitmaps},      // DIBBITBLT

    {0x0521, 8, CheckWmfTextOut, Text},      // TEXTOUT
    {0x0A32, 14, CheckWmfExtTextOut, Text},  // EXTTEXTOUT
};

// Returned for any type missing from a table, so such records get only the reader's generic size
// checks.
constexpr TRecordKind kUnlisted{0, 0, nullptr, Other};

// Every record of a file is looked up: an index by type, built once.
class TKindIndex {
public:
    template <size_t N>
    explicit TKindIndex(const TRecordKind (&kinds)[N])
    {
        uint32_t largest = 0;
        for (const TRecordKind& k : kinds) largest = std::max(largest, k.Type);
        // A flat table indexed directly by type, with every slot defaulting to kUnlisted. If a
        // type appeared twice, the later entry would win.
        FIndex.assign(largest + 1, &kUnlisted);
        for (const TRecordKind& k : kinds) FIndex[k.Type] = &k;
    }
    // Types past the largest listed value also resolve to kUnlisted.
    const TRecordKind& Of(uint32_t type) const { return type < FIndex.size() ? *FIndex[type] : kUnlisted; }

private:
    std::vector<const TRecordKind*> FIndex;
};

}  // namespace

const TRecordKind& EmfRecordKind(uint32_t type)
{
    // A function-local static, built on first call; C++ makes that initialisation run exactly
    // once.
    static const TKindIndex index(kEmfKinds);
    return index.Of(type);
}

const TRecordKind& WmfRecordKind(uint32_t function)
{
    static const TKindIndex index(kWmfKinds);
    return index.Of(function);
}

void CheckRecord(const TRecordKind& kind, const TRecordView& r, TRecordChecks& checks)
{
    // The size check runs first, so a checker can read any field within FixedSize without its own
    // bound.
    if (kind.FixedSize) r.Need(0, kind.FixedSize);
    if (kind.Check) kind.Check(r, kind.Type, checks);
}

}  // namespace metafile

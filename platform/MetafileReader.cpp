// The bounded reader: every record's size, counts, object indexes and bitmap fields are checked here, before
// libUEMF sees a byte of it (its WMF getters take no limit, so they are never given an unchecked record).

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <cmath>

#include "platform/Metafile.h"
#include "platform/MetafileRecords.h"

namespace metafile {

namespace {

uint32_t ColorTableSize(int bitCount, uint32_t clrUsed)
{
    if (bitCount > 8) return clrUsed > 256 ? 0xFFFFFFFFu : clrUsed;
    const uint32_t full = 1u << bitCount;
    return clrUsed == 0 ? full : clrUsed;
}

}  // namespace

TDibLayout CheckDib(std::span<const uint8_t> header, std::span<const uint8_t> bits, uint32_t usage)
{
    const TRecordView h(header);
    TDibLayout dib;
    const uint32_t size = h.U32(0);
    if (size < 40 || size > header.size()) throw EMetafileError("Metafile bitmap header is invalid");
    dib.Width = h.I32(4);
    dib.Height = h.I32(8);
    dib.BitCount = h.U16(14);
    dib.Compression = h.U32(16);
    const uint32_t clrUsed = h.U32(32);
    if (dib.Width <= 0 || dib.Height == 0 || dib.Height == INT32_MIN)
        throw EMetafileError("Metafile bitmap size is invalid");
    const int64_t pixels = int64_t{dib.Width} * std::abs(int64_t{dib.Height});
    if (pixels > kMaxDibPixels) throw EMetafileError("Metafile bitmap is too large");
    switch (dib.BitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            throw EMetafileError("Metafile bitmap depth is invalid");
    }
    uint64_t colorsAt = size;
    if (dib.Compression == 3) {  // BI_BITFIELDS: three masks after a 40-byte header
        if (dib.BitCount != 16 && dib.BitCount != 32)
            throw EMetafileError("Metafile bitmap masks are invalid");
        for (int i = 0; i < 3; ++i) dib.Masks[i] = h.U32(40 + 4 * i);
        if (size == 40) colorsAt += 12;
    }
    dib.ColorCount = ColorTableSize(dib.BitCount, clrUsed);
    if (dib.BitCount <= 8 && dib.ColorCount > (1u << dib.BitCount))
        throw EMetafileError("Metafile bitmap colour table is invalid");
    if (dib.BitCount > 8) dib.ColorCount = 0;   // a colour table beside true colour is only a hint
    const uint64_t entry = usage == 1 ? 2 : 4;  // DIB_PAL_COLORS: 16-bit palette indexes
    dib.Colors = h.Sub(colorsAt, dib.ColorCount * entry);
    dib.Stride =
        static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(dib.Width)} * dib.BitCount + 31) / 32 * 4);
    dib.Drawable = (dib.Compression == 0 || dib.Compression == 3) && usage == 0;
    if (dib.Compression == 0 || dib.Compression == 3) {
        const uint64_t need = uint64_t{dib.Stride} * static_cast<uint64_t>(std::abs(int64_t{dib.Height}));
        if (need > bits.size()) throw EMetafileError("Metafile bitmap data is truncated");
        dib.Bits = bits.first(need);
    }
    return dib;
}

// The packed bitmap's header part (header, masks, colours) and bits part.
TDibLayout CheckPackedDib(std::span<const uint8_t> packed, uint32_t usage)
{
    const TRecordView v(packed);
    const uint32_t size = v.U32(0);
    if (size < 40 || size > packed.size()) throw EMetafileError("Metafile bitmap header is invalid");
    const int bitCount = v.U16(14);
    const uint32_t compression = v.U32(16);
    const uint32_t clrUsed = v.U32(32);
    uint64_t headerBytes = size;
    if (compression == 3 && size == 40) headerBytes += 12;
    if (bitCount <= 8) {
        const uint64_t count = clrUsed == 0 ? (bitCount >= 1 && bitCount <= 8 ? 1u << bitCount : 0) : clrUsed;
        if (count > 256) throw EMetafileError("Metafile bitmap colour table is invalid");
        headerBytes += count * (usage == 1 ? 2 : 4);
    }
    if (headerBytes > packed.size()) throw EMetafileError("Metafile bitmap is truncated");
    return CheckDib(packed.first(headerBytes), packed.subspan(headerBytes), usage);
}

}  // namespace metafile

using namespace metafile;

namespace {

void CheckEmfDib(const TRecordView& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                 uint32_t usage, int64_t& totalPixels)
{
    if (cbBmi == 0) return;
    const auto header = r.Sub(offBmi, cbBmi);
    const auto bits = r.Sub(offBits, cbBits);
    const TDibLayout dib = CheckDib(header, bits, usage);
    totalPixels += int64_t{dib.Width} * std::abs(int64_t{dib.Height});
    if (totalPixels > kMaxFileDibPixels) throw EMetafileError("Metafile bitmaps are too large");
}

void CheckHandle(uint32_t index, int handles, bool allowStock)
{
    if (allowStock && (index & 0x80000000u)) {
        if ((index & 0x7FFFFFFFu) > 19) throw EMetafileError("Metafile stock object is invalid");
        return;
    }
    if (index == 0 || index >= static_cast<uint32_t>(handles))
        throw EMetafileError("Metafile object index is invalid");
}

// Points of a poly record: count at countAt, points of pointSize bytes at pointsAt.
void CheckPoints(const TRecordView& r, uint64_t countAt, uint64_t pointsAt, uint64_t pointSize)
{
    const uint32_t count = r.U32(countAt);
    if (count > kMaxPointsPerRecord) throw EMetafileError("Metafile record has too many points");
    r.Need(pointsAt, uint64_t{count} * pointSize);
}

void CheckPolyPoints(const TRecordView& r, uint64_t pointSize)
{
    const uint32_t polys = r.U32(24);
    const uint32_t total = r.U32(28);
    if (polys > kMaxPolygonsPerRecord || total > kMaxPointsPerRecord)
        throw EMetafileError("Metafile record has too many points");
    r.Need(32, uint64_t{polys} * 4 + uint64_t{total} * pointSize);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < polys; ++i) sum += r.U32(32 + 4 * uint64_t{i});
    if (sum != total) throw EMetafileError("Metafile polygon counts do not add up");
}

void CheckEmfRecord(const TRecordView& r, uint32_t type, int handles, int64_t& dibPixels)
{
    // The fixed part of each record type this reader plays.
    auto need = [&](uint64_t bytes) { r.Need(0, bytes); };
    switch (type) {
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYGON:
        case U_EMR_POLYLINE:
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYLINETO:
            CheckPoints(r, 24, 28, 8);
            break;
        case U_EMR_POLYBEZIER16:
        case U_EMR_POLYGON16:
        case U_EMR_POLYLINE16:
        case U_EMR_POLYBEZIERTO16:
        case U_EMR_POLYLINETO16:
            CheckPoints(r, 24, 28, 4);
            break;
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYGON:
            CheckPolyPoints(r, 8);
            break;
        case U_EMR_POLYPOLYLINE16:
        case U_EMR_POLYPOLYGON16:
            CheckPolyPoints(r, 4);
            break;
        case U_EMR_SETWINDOWEXTEX:
        case U_EMR_SETWINDOWORGEX:
        case U_EMR_SETVIEWPORTEXTEX:
        case U_EMR_SETVIEWPORTORGEX:
        case U_EMR_MOVETOEX:
        case U_EMR_LINETO:
            need(16);
            break;
        case U_EMR_SETMAPMODE:
        case U_EMR_SETBKMODE:
        case U_EMR_SETPOLYFILLMODE:
        case U_EMR_SETROP2:
        case U_EMR_SETTEXTALIGN:
        case U_EMR_SETTEXTCOLOR:
        case U_EMR_SETBKCOLOR:
        case U_EMR_RESTOREDC:
        case U_EMR_SELECTCLIPPATH:
            need(12);
            break;
        case U_EMR_SELECTOBJECT:
            need(12);
            CheckHandle(r.U32(8), handles, true);
            break;
        case U_EMR_DELETEOBJECT:
            need(12);
            CheckHandle(r.U32(8), handles, false);
            break;
        case U_EMR_CREATEPEN:
            need(28);
            CheckHandle(r.U32(8), handles, false);
            break;
        case U_EMR_CREATEBRUSHINDIRECT:
            need(24);
            CheckHandle(r.U32(8), handles, false);
            break;
        case U_EMR_EXTCREATEPEN: {
            need(52);
            CheckHandle(r.U32(8), handles, false);
            const uint32_t entries = r.U32(48);
            if (entries > 16) throw EMetafileError("Metafile pen style is invalid");
            r.Need(52, uint64_t{entries} * 4);
            CheckEmfDib(r, r.U32(12), r.U32(16), r.U32(20), r.U32(24), 0, dibPixels);
            break;
        }
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH:
            need(32);
            CheckHandle(r.U32(8), handles, false);
            CheckEmfDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12), dibPixels);
            break;
        case U_EMR_EXTCREATEFONTINDIRECTW:
            need(12 + 92);
            CheckHandle(r.U32(8), handles, false);
            break;
        case U_EMR_CREATEPALETTE:
            need(12);
            CheckHandle(r.U32(8), handles, false);
            break;
        case U_EMR_RECTANGLE:
        case U_EMR_ELLIPSE:
            need(24);
            break;
        case U_EMR_ROUNDRECT:
            need(32);
            break;
        case U_EMR_ARC:
        case U_EMR_CHORD:
        case U_EMR_PIE:
        case U_EMR_ARCTO:
            need(40);
            break;
        case U_EMR_SETWORLDTRANSFORM:
            need(32);
            break;
        case U_EMR_MODIFYWORLDTRANSFORM:
            need(36);
            break;
        case U_EMR_INTERSECTCLIPRECT:
        case U_EMR_EXCLUDECLIPRECT:
            need(24);
            break;
        case U_EMR_SETPIXELV:
            need(20);
            break;
        case U_EMR_EXTSELECTCLIPRGN: {
            need(16);
            const uint32_t cb = r.U32(8);
            r.Need(16, cb);
            if (cb > 0) {
                const uint32_t count = r.U32(16 + 8);
                if (cb < 32 || count > kMaxPointsPerRecord || uint64_t{count} * 16 > cb - 32)
                    throw EMetafileError("Metafile region is invalid");
            }
            break;
        }
        case U_EMR_STRETCHDIBITS:
            need(80);
            CheckEmfDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64), dibPixels);
            break;
        case U_EMR_BITBLT:
            need(100);
            CheckEmfDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80), dibPixels);
            break;
        case U_EMR_STRETCHBLT:
            need(108);
            CheckEmfDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80), dibPixels);
            break;
        case U_EMR_EXTTEXTOUTA:
        case U_EMR_EXTTEXTOUTW: {
            need(76);
            const uint32_t chars = r.U32(44);
            if (chars > kMaxTextChars) throw EMetafileError("Metafile text is too long");
            r.Need(r.U32(48), uint64_t{chars} * (type == U_EMR_EXTTEXTOUTW ? 2 : 1));
            if (r.U32(72) != 0) r.Need(r.U32(72), uint64_t{chars} * 4);
            break;
        }
        default:
            break;
    }
}

}  // namespace

TMetafile::TMetafile(std::span<const uint8_t> data) : FData(data.begin(), data.end())
{
    if (FData.size() >= 4 && TRecordView(FData).U32(0) == 0x9AC6CDD7u)
        ReadPlaceable();
    else
        ReadEnhanced();
}

TMetafile::~TMetafile() = default;

TMetafileRecord TMetafile::Record(int index) const
{
    const uint32_t at = FOffsets.at(static_cast<size_t>(index));
    const TRecordView all(FData);
    if (FFormat == TMetafileFormat::Enhanced) {
        const uint32_t size = all.U32(at + 4);
        return {all.U32(at), std::span<const uint8_t>(FData).subspan(at, size)};
    }
    const uint64_t size = uint64_t{all.U32(at)} * 2;
    return {all.U16(at + 4), std::span<const uint8_t>(FData).subspan(at, size)};
}

void TMetafile::ReadEnhanced()
{
    FFormat = TMetafileFormat::Enhanced;
    const TRecordView all(FData);
    if (!all.Has(0, 88) || all.U32(0) != U_EMR_HEADER || all.U32(40) != 0x464D4520u)
        throw EMetafileError("Not an enhanced metafile");
    const uint32_t headerSize = all.U32(4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > FData.size())
        throw EMetafileError("Enhanced metafile header is invalid");
    const TRecordView header(std::span<const uint8_t>(FData).first(headerSize));
    FHandles = header.U16(56);
    if (FHandles < 1) FHandles = 1;
    const int32_t frameL = header.I32(24), frameT = header.I32(28), frameR = header.I32(32),
                  frameB = header.I32(36);
    const int32_t devX = header.I32(72), devY = header.I32(76), mmX = header.I32(80), mmY = header.I32(84);
    if (devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0 || devX > 1000000 || devY > 1000000)
        throw EMetafileError("Enhanced metafile reference device is invalid");
    FPxPerMmX = static_cast<double>(devX) / mmX;
    FPxPerMmY = static_cast<double>(devY) / mmY;
    // The frame is inclusive, in hundredths of a millimetre.
    const double frameW = static_cast<double>(frameR) - frameL + 1;
    const double frameH = static_cast<double>(frameB) - frameT + 1;
    if (!(frameW >= 1 && frameH >= 1 && frameW < 1e8 && frameH < 1e8))
        throw EMetafileError("Enhanced metafile frame is empty");
    FWidth = frameW * 96 / 2540;
    FHeight = frameH * 96 / 2540;
    // GDI maps the frame in whole device pixels.
    auto px = [](double hundredths, double perMm) { return hundredths * perMm / 100; };
    FFrameLeft = px(frameL, FPxPerMmX);
    FFrameTop = px(frameT, FPxPerMmY);
    FFrameRight = px(frameR + 1.0, FPxPerMmX);
    FFrameBottom = px(frameB + 1.0, FPxPerMmY);
    if (std::round(FFrameRight) - std::round(FFrameLeft) >= 1 &&
        std::round(FFrameBottom) - std::round(FFrameTop) >= 1) {
        FFrameLeft = std::round(FFrameLeft);
        FFrameTop = std::round(FFrameTop);
        FFrameRight = std::round(FFrameRight);
        FFrameBottom = std::round(FFrameBottom);
    }

    int64_t dibPixels = 0;
    uint64_t at = 0;
    bool ended = false;
    while (!ended) {
        if (!all.Has(at, 8)) throw EMetafileError("Enhanced metafile ends without its last record");
        const uint32_t type = all.U32(at);
        const uint32_t size = all.U32(at + 4);
        if (size < 8 || size % 4 != 0 || !all.Has(at, size))
            throw EMetafileError("Enhanced metafile record size is invalid");
        if (FOffsets.size() >= kMaxRecords) throw EMetafileError("Enhanced metafile has too many records");
        const auto bytes = std::span<const uint8_t>(FData).subspan(at, size);
        const TRecordView record(bytes);
        CheckEmfRecord(record, type, FHandles, dibPixels);
        // libUEMF's own check of the record against its size, now that the size is known to be in the data.
        if (type >= U_EMR_MIN && type <= U_EMR_MAX && type != U_EMR_HEADER && type != U_EMR_COMMENT &&
            !U_emf_record_safe(reinterpret_cast<const char*>(bytes.data())))
            throw EMetafileError("Enhanced metafile record is malformed");
        FOffsets.push_back(static_cast<uint32_t>(at));
        ended = type == U_EMR_EOF;
        at += size;
        if (at > UINT32_MAX) throw EMetafileError("Enhanced metafile is too large");
    }
}

void TMetafile::ReadPlaceable()
{
    FFormat = TMetafileFormat::Placeable;
    const TRecordView all(FData);
    if (!all.Has(0, 22 + 18)) throw EMetafileError("Windows metafile is truncated");
    const int16_t left = all.I16(6), top = all.I16(8), right = all.I16(10), bottom = all.I16(12);
    const uint16_t inch = all.U16(14);
    if (inch == 0 || right == left || bottom == top) throw EMetafileError("Windows metafile frame is empty");
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    const char* begin = reinterpret_cast<const char*>(FData.data());
    if (wmfheader_get(begin, begin + FData.size(), &placeable, &header) != 22 + 18)
        throw EMetafileError("Windows metafile header is invalid");
    FHandles = all.U16(22 + 10);
    FFrameLeft = left;
    FFrameTop = top;
    FFrameRight = right;
    FFrameBottom = bottom;
    FWidth = std::abs(static_cast<double>(right) - left) / inch * 96;
    FHeight = std::abs(static_cast<double>(bottom) - top) / inch * 96;

    int64_t dibPixels = 0;
    uint64_t at = 22 + 18;
    bool ended = false;
    while (!ended) {
        if (!all.Has(at, 6)) throw EMetafileError("Windows metafile ends without its last record");
        const uint64_t size = uint64_t{all.U32(at)} * 2;
        const uint16_t function = all.U16(at + 4);
        if (size < 6 || !all.Has(at, size)) throw EMetafileError("Windows metafile record size is invalid");
        if (FOffsets.size() >= kMaxRecords) throw EMetafileError("Windows metafile has too many records");
        const TRecordView r(std::span<const uint8_t>(FData).subspan(at, size));
        auto need = [&](uint64_t bytes) { r.Need(0, bytes); };
        auto handle = [&](uint64_t offset) {
            if (r.U16(offset) >= FHandles) throw EMetafileError("Windows metafile object index is invalid");
        };
        switch (function) {
            case 0x0000:
                ended = true;
                break;
            case 0x0201:  // SETBKCOLOR
            case 0x0209:
                need(10);
                break;    // SETTEXTCOLOR
            case 0x0102:  // SETBKMODE
            case 0x0103:  // SETMAPMODE
            case 0x0104:  // SETROP2
            case 0x0106:  // SETPOLYFILLMODE
            case 0x012E:  // SETTEXTALIGN
            case 0x0127:
                need(8);
                break;    // RESTOREDC
            case 0x020B:  // SETWINDOWORG
            case 0x020C:  // SETWINDOWEXT
            case 0x020F:  // OFFSETWINDOWORG
            case 0x0213:  // LINETO
            case 0x0214:
                need(10);
                break;  // MOVETO
            case 0x0410:
                need(14);
                break;    // SCALEWINDOWEXT
            case 0x0415:  // EXCLUDECLIPRECT
            case 0x0416:  // INTERSECTCLIPRECT
            case 0x0418:  // ELLIPSE
            case 0x041B:
                need(14);
                break;  // RECTANGLE
            case 0x061C:
                need(18);
                break;    // ROUNDRECT
            case 0x0817:  // ARC
            case 0x081A:  // PIE
            case 0x0830:
                need(22);
                break;  // CHORD
            case 0x061D:
                need(18);
                break;  // PATBLT
            case 0x041F:
                need(14);
                break;    // SETPIXEL
            case 0x012D:  // SELECTOBJECT
            case 0x01F0:  // DELETEOBJECT
            case 0x012C:  // SELECTCLIPREGION
            case 0x0234:
                need(8);
                handle(6);
                break;  // SELECTPALETTE
            case 0x02FA:
                need(16);
                break;  // CREATEPENINDIRECT
            case 0x02FC:
                need(14);
                break;  // CREATEBRUSHINDIRECT
            case 0x02FB:
                need(6 + 18);
                break;      // CREATEFONTINDIRECT
            case 0x0324:    // POLYGON
            case 0x0325: {  // POLYLINE
                need(8);
                r.Need(8, uint64_t{r.U16(6)} * 4);
                break;
            }
            case 0x0538: {  // POLYPOLYGON
                need(8);
                const uint16_t polys = r.U16(6);
                r.Need(8, uint64_t{polys} * 2);
                uint64_t total = 0;
                for (uint16_t i = 0; i < polys; ++i) total += r.U16(8 + 2 * uint64_t{i});
                if (total > kMaxPointsPerRecord) throw EMetafileError("Windows metafile has too many points");
                r.Need(8 + uint64_t{polys} * 2, total * 4);
                break;
            }
            case 0x0521: {  // TEXTOUT
                need(8);
                const int16_t count = r.I16(6);
                if (count < 0) throw EMetafileError("Windows metafile text is invalid");
                r.Need(8, ((uint64_t(count) + 1) & ~uint64_t{1}) + 4);
                break;
            }
            case 0x0A32: {  // EXTTEXTOUT
                need(14);
                const int16_t count = r.I16(10);
                if (count < 0) throw EMetafileError("Windows metafile text is invalid");
                const uint16_t options = r.U16(12);
                const uint64_t textAt = 14 + ((options & 0x0006) ? 8 : 0);
                r.Need(textAt, uint64_t(count));
                break;
            }
            case 0x0F43: {  // STRETCHDIB
                need(28);
                const TDibLayout dib = CheckPackedDib(r.Sub(28, size - 28), r.U16(10));
                dibPixels += int64_t{dib.Width} * std::abs(int64_t{dib.Height});
                break;
            }
            case 0x0B41:    // DIBSTRETCHBLT
            case 0x0940: {  // DIBBITBLT
                const uint64_t fixed = function == 0x0B41 ? 26 : 22;
                need(fixed);
                if (size > fixed + 2) {
                    const TDibLayout dib = CheckPackedDib(r.Sub(fixed, size - fixed), 0);
                    dibPixels += int64_t{dib.Width} * std::abs(int64_t{dib.Height});
                }
                break;
            }
            case 0x0142: {  // DIBCREATEPATTERNBRUSH
                need(10);
                const uint16_t style = r.U16(6);
                if (style != 3) {  // BS_PATTERN brushes carry a 16-bit bitmap this reader does not draw
                    const TDibLayout dib = CheckPackedDib(r.Sub(10, size - 10), r.U16(8));
                    dibPixels += int64_t{dib.Width} * std::abs(int64_t{dib.Height});
                }
                break;
            }
            default:
                break;
        }
        if (dibPixels > kMaxFileDibPixels) throw EMetafileError("Windows metafile bitmaps are too large");
        FOffsets.push_back(static_cast<uint32_t>(at));
        at += size;
        if (at > UINT32_MAX) throw EMetafileError("Windows metafile is too large");
    }
}

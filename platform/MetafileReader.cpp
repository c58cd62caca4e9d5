// The bounded reader: every record's size, counts, object indexes and bitmap fields are checked here, before
// libUEMF sees a byte of it (its WMF getters take no limit, so they are never given an unchecked record).

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <cmath>

#include "platform/Metafile.h"
#include "platform/MetafileRecordTable.h"
#include "platform/MetafileRecords.h"

namespace metafile {

namespace {

// Gives the colour-table entry count for a depth and the header's used-colour field. At 8 bits or
// fewer, zero means a full table, so 4 bits with clrUsed 0 gives 16. Above 8 bits, the count
// passes through unless it exceeds 256, which gives 0xFFFFFFFF.
uint32_t ColorTableSize(int bitCount, uint32_t clrUsed)
{
    if (bitCount > 8) return clrUsed > 256 ? 0xFFFFFFFFu : clrUsed;
    // CheckDib validates the depth before calling here, so bitCount is 1, 4 or 8 on this path and
    // the shift stays in range.
    const uint32_t full = 1u << bitCount;
    return clrUsed == 0 ? full : clrUsed;
}

}  // namespace

// Validates a bitmap header against its pixel bytes and returns the parsed layout. Bits is set
// only for uncompressed and bitfield bitmaps. Any bad field throws, so a returned layout has a
// positive width, a nonzero height and a supported depth.
TDibLayout CheckDib(std::span<const uint8_t> header, std::span<const uint8_t> bits, uint32_t usage)
{
    const TRecordView h(header);
    TDibLayout dib;
    const uint32_t size = h.U32(0);
    // A 40-byte header is the smallest that holds every field read below, the last being clrUsed
    // at offset 32.
    if (size < 40 || size > header.size()) throw EMetafileError("Metafile bitmap header is invalid");
    dib.Width = h.I32(4);
    dib.Height = h.I32(8);
    dib.BitCount = h.U16(14);
    dib.Compression = h.U32(16);
    const uint32_t clrUsed = h.U32(32);
    // A negative height means top-down rows, so only zero is rejected here. INT32_MIN is rejected
    // because it has no positive int32 counterpart.
    if (dib.Width <= 0 || dib.Height == 0 || dib.Height == INT32_MIN)
        throw EMetafileError("Metafile bitmap size is invalid");
    // Computed in 64 bits so the product cannot wrap. For example, width 100 and height -50 give
    // 5000 pixels.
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
        // A header larger than 40 bytes already holds the masks within its size. Only a bare
        // 40-byte header has them appended, which moves the colour table from offset 40 to 52.
        if (size == 40) colorsAt += 12;
    }
    dib.ColorCount = ColorTableSize(dib.BitCount, clrUsed);
    // For example, a 4-bit bitmap with clrUsed 20 is rejected because 20 exceeds 16.
    if (dib.BitCount <= 8 && dib.ColorCount > (1u << dib.BitCount))
        throw EMetafileError("Metafile bitmap colour table is invalid");
    if (dib.BitCount > 8) dib.ColorCount = 0;   // a colour table beside true colour is only a hint
    const uint64_t entry = usage == 1 ? 2 : 4;  // DIB_PAL_COLORS: 16-bit palette indexes
    dib.Colors = h.Sub(colorsAt, dib.ColorCount * entry);
    // Each row is padded to a multiple of 4 bytes. For example, width 10 at 24 bits gives (240 +
    // 31) / 32 * 4 = 32 bytes per row.
    dib.Stride =
        static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(dib.Width)} * dib.BitCount + 31) / 32 * 4);
    // Only these cases are marked drawable. Compressed or palette-index bitmaps are still
    // validated, but Bits stays empty for compressed ones.
    dib.Drawable = (dib.Compression == 0 || dib.Compression == 3) && usage == 0;
    if (dib.Compression == 0 || dib.Compression == 3) {
        const uint64_t need = uint64_t{dib.Stride} * static_cast<uint64_t>(std::abs(int64_t{dib.Height}));
        // need is the stride times the absolute height; 32 × 50 gives 1600 bytes. Any bytes past
        // that are left out of the Bits span.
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
    // This only finds where the bits start; CheckDib reads the same header again and validates it
    // fully.
    if (size < 40 || size > packed.size()) throw EMetafileError("Metafile bitmap header is invalid");
    const int bitCount = v.U16(14);
    const uint32_t compression = v.U32(16);
    const uint32_t clrUsed = v.U32(32);
    uint64_t headerBytes = size;
    if (compression == 3 && size == 40) headerBytes += 12;
    // At 8 bits or fewer, a colour table sits between header and bits. For example, 8 bits with
    // clrUsed 0 and palette usage gives 256 × 2 = 512 bytes.
    if (bitCount <= 8) {
        // An out-of-range depth such as 0 gives a zero-length table here; CheckDib then rejects
        // that depth.
        const uint64_t count = clrUsed == 0 ? (bitCount >= 1 && bitCount <= 8 ? 1u << bitCount : 0) : clrUsed;
        if (count > 256) throw EMetafileError("Metafile bitmap colour table is invalid");
        headerBytes += count * (usage == 1 ? 2 : 4);
    }
    if (headerBytes > packed.size()) throw EMetafileError("Metafile bitmap is truncated");
    return CheckDib(packed.first(headerBytes), packed.subspan(headerBytes), usage);
}

}  // namespace metafile

using namespace metafile;

// Copies the input, so record offsets and spans stay valid for the object's lifetime. A leading
// placeable marker selects the WMF reader; anything else is read as EMF. A failed read throws from
// this constructor.
TMetafile::TMetafile(std::span<const uint8_t> data) : FData(data.begin(), data.end())
{
    if (FData.size() >= 4 && TRecordView(FData).U32(0) == 0x9AC6CDD7u)
        ReadPlaceable();
    else
        ReadEnhanced();
}

TMetafile::~TMetafile() = default;

// FOffsets.at throws std::out_of_range for a bad index. Every stored offset was bounds-checked
// while reading, so the subspan stays inside the data. EMF sizes are in bytes; WMF sizes are in
// 16-bit words, hence the doubling.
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
    // 88 bytes covers every header field read below, the last being the millimetre size at offset
    // 84.
    if (!all.Has(0, 88) || all.U32(0) != U_EMR_HEADER || all.U32(40) != 0x464D4520u)
        throw EMetafileError("Not an enhanced metafile");
    const uint32_t headerSize = all.U32(4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > FData.size())
        throw EMetafileError("Enhanced metafile header is invalid");
    const TRecordView header(std::span<const uint8_t>(FData).first(headerSize));
    // Raised to at least 1 so the handle bound is never zero. With 1, every non-stock index still
    // fails CheckHandle.
    FHandles = header.U16(56);
    if (FHandles < 1) FHandles = 1;
    const int32_t frameL = header.I32(24), frameT = header.I32(28), frameR = header.I32(32),
                  frameB = header.I32(36);
    const int32_t devX = header.I32(72), devY = header.I32(76), mmX = header.I32(80), mmY = header.I32(84);
    // Requiring positive values keeps the divisions below away from zero and negative scales.
    if (devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0 || devX > 1000000 || devY > 1000000)
        throw EMetafileError("Enhanced metafile reference device is invalid");
    FPxPerMmX = static_cast<double>(devX) / mmX;
    FPxPerMmY = static_cast<double>(devY) / mmY;
    // The frame is inclusive, in hundredths of a millimetre.
    const double frameW = static_cast<double>(frameR) - frameL + 1;
    const double frameH = static_cast<double>(frameB) - frameT + 1;
    if (!(frameW >= 1 && frameH >= 1 && frameW < 1e8 && frameH < 1e8))
        throw EMetafileError("Enhanced metafile frame is empty");
    // There are 2540 hundredths of a millimetre per inch; at 96 pixels per inch, a frame 2540 wide
    // becomes 96 pixels.
    FWidth = frameW * 96 / 2540;
    FHeight = frameH * 96 / 2540;
    // GDI maps the frame in whole device pixels.
    auto px = [](double hundredths, double perMm) { return hundredths * perMm / 100; };
    FFrameLeft = px(frameL, FPxPerMmX);
    FFrameTop = px(frameT, FPxPerMmY);
    FFrameRight = px(frameR + 1.0, FPxPerMmX);
    FFrameBottom = px(frameB + 1.0, FPxPerMmY);
    // The frame snaps to whole pixels only if the rounded frame stays at least one pixel in each
    // direction. For example, at 6 px/mm a frame from 0 to 2539 gives a right edge of 152.4, which
    // rounds to 152.
    if (std::round(FFrameRight) - std::round(FFrameLeft) >= 1 &&
        std::round(FFrameBottom) - std::round(FFrameTop) >= 1) {
        FFrameLeft = std::round(FFrameLeft);
        FFrameTop = std::round(FFrameTop);
        FFrameRight = std::round(FFrameRight);
        FFrameBottom = std::round(FFrameBottom);
    }

    TRecordChecks checks{FHandles, 0};
    uint64_t at = 0;
    bool ended = false;
    while (!ended) {
        // The loop stops only at the end-of-file record; any bytes after it are ignored.
        if (!all.Has(at, 8)) throw EMetafileError("Enhanced metafile ends without its last record");
        const uint32_t type = all.U32(at);
        const uint32_t size = all.U32(at + 4);
        if (size < 8 || size % 4 != 0 || !all.Has(at, size))
            throw EMetafileError("Enhanced metafile record size is invalid");
        if (FOffsets.size() >= kMaxRecords) throw EMetafileError("Enhanced metafile has too many records");
        const auto bytes = std::span<const uint8_t>(FData).subspan(at, size);
        const TRecordView record(bytes);
        // Runs before libUEMF's check, so libUEMF only sees records whose size lies within the
        // data and whose fields passed the table checks.
        CheckRecord(EmfRecordKind(type), record, checks);
        // libUEMF's own check of the record against its size, now that the size is known to be in the data.
        if (type >= U_EMR_MIN && type <= U_EMR_MAX && type != U_EMR_HEADER && type != U_EMR_COMMENT &&
            !U_emf_record_safe(reinterpret_cast<const char*>(bytes.data())))
            throw EMetafileError("Enhanced metafile record is malformed");
        FOffsets.push_back(static_cast<uint32_t>(at));
        ended = type == U_EMR_EOF;
        at += size;
        // Offsets are stored as uint32_t, so the next offset must fit in one.
        if (at > UINT32_MAX) throw EMetafileError("Enhanced metafile is too large");
    }
}

void TMetafile::ReadPlaceable()
{
    FFormat = TMetafileFormat::Placeable;
    const TRecordView all(FData);
    // The 22-byte placeable header plus the 18-byte standard header.
    if (!all.Has(0, 22 + 18)) throw EMetafileError("Windows metafile is truncated");
    const int16_t left = all.I16(6), top = all.I16(8), right = all.I16(10), bottom = all.I16(12);
    const uint16_t inch = all.U16(14);
    // inch is the divisor for the size below, so zero is rejected along with an empty frame.
    if (inch == 0 || right == left || bottom == top) throw EMetafileError("Windows metafile frame is empty");
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    const char* begin = reinterpret_cast<const char*>(FData.data());
    // libUEMF must consume exactly both headers, or the first record offset below would be wrong.
    if (wmfheader_get(begin, begin + FData.size(), &placeable, &header) != 22 + 18)
        throw EMetafileError("Windows metafile header is invalid");
    // Read from offset 10 of the standard header. Unlike the EMF path, no floor applies, because
    // the WMF index check only bounds from above.
    FHandles = all.U16(22 + 10);
    FFrameLeft = left;
    FFrameTop = top;
    FFrameRight = right;
    FFrameBottom = bottom;
    // For example, a 1440-unit width at 1440 units per inch gives 96 pixels.
    FWidth = std::abs(static_cast<double>(right) - left) / inch * 96;
    FHeight = std::abs(static_cast<double>(bottom) - top) / inch * 96;

    TRecordChecks checks{FHandles, 0};
    uint64_t at = 22 + 18;
    bool ended = false;
    while (!ended) {
        if (!all.Has(at, 6)) throw EMetafileError("Windows metafile ends without its last record");
        // Sizes count 16-bit words; the minimum of 3 words (6 bytes) holds just the size and
        // function fields.
        const uint64_t size = uint64_t{all.U32(at)} * 2;
        const uint16_t function = all.U16(at + 4);
        if (size < 6 || !all.Has(at, size)) throw EMetafileError("Windows metafile record size is invalid");
        if (FOffsets.size() >= kMaxRecords) throw EMetafileError("Windows metafile has too many records");
        const TRecordView r(std::span<const uint8_t>(FData).subspan(at, size));
        // The end record bypasses the table checks but is still stored as a record.
        if (function == 0x0000) {  // the end of the file
            ended = true;
        } else {
            CheckRecord(WmfRecordKind(function), r, checks);
        }
        // The WMF bitmap checkers only add to the pixel total, so the file-wide limit is enforced
        // here after each record.
        if (checks.DibPixels > kMaxFileDibPixels)
            throw EMetafileError("Windows metafile bitmaps are too large");
        FOffsets.push_back(static_cast<uint32_t>(at));
        at += size;
        if (at > UINT32_MAX) throw EMetafileError("Windows metafile is too large");
    }
}

/*
 * Reads and writes ZPK pictures. LoadFromStream checks the header decoded by TZpkHeader::FromBytes
 * and steps to the wanted frame. ReadFrame then gets the frame's planes, raw, decompressed here,
 * or through the virtual DecompressOther. PlanesToBitmap turns the planes into ARGB pixels, and
 * BoxShrink reduces them when maxSize asks for it. SaveToStream writes the reverse: a header from
 * ToBytes, then one compressed frame of four 8-bit planes.
 */
#include "imaging/dtpRasterZpk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

#include "imaging/Compressors.h"
#include "platform/BinaryIO.h"

namespace {

constexpr const char* kNoPageText = "Requested non-existing page";
constexpr const char* kNoCodecText = "No suitable codec found";
constexpr const char* kBitDepthText = "Unsupported bitdepth";
constexpr TRasterCapabilities kZpkFlags = 0x006F;
// Alpha, red, green and blue at 8 bits and no grey channel: the layout that PlanesToBitmap reads
// in its single pass.
constexpr std::array<uint8_t, kZpkChannels> kWrittenDepths{8, 8, 8, 8, 0};

[[noreturn]] void Corrupted()
{
    throw ERasterError(kCorruptedImageText);
}

void ReadExact(TStream& stream, void* buffer, size_t count)
{
    // A short read, such as from a truncated file, counts as corruption, so no buffer is used
    // partly filled.
    if (stream.Read(buffer, count) != count) Corrupted();
}

int32_t ReadInt32(TStream& stream)
{
    uint8_t bytes[4];
    ReadExact(stream, bytes, 4);
    return static_cast<int32_t>(LoadLE32(bytes));
}

uint64_t BytesLeft(TStream& stream)
{
    // Clamped at zero, so a position past the end reads as no bytes left rather than as a huge
    // unsigned count.
    const int64_t left = stream.Size() - stream.Position();
    return left > 0 ? static_cast<uint64_t>(left) : 0;
}

void WriteInt32(TStream& stream, int32_t value)
{
    uint8_t bytes[4];
    StoreLE32(bytes, static_cast<uint32_t>(value));
    stream.WriteBuffer(bytes, 4);
}

bool IsSupportedDepth(int channel, uint8_t depth)
{
    // Any channel may be absent (0) or 8 bits. A depth of 1 is allowed only for alpha (channel 0)
    // and grey (channel 4), the two planes PlanesToBitmap reads bit by bit.
    if (depth == 0 || depth == 8) return true;
    return depth == 1 && (channel == 0 || channel == 4);
}

uint64_t PlaneBytes(uint8_t depth, uint64_t pixels)
{
    if (depth == 8) return pixels;
    // 1-bit planes pack eight pixels to a byte, rounded up, so 10 pixels take 2 bytes.
    if (depth == 1) return (pixels + 7) / 8;
    return 0;
}

// Splits total into count whole runs, spreading the remainder evenly between them.
void DistributeRuns(int total, int count, std::vector<int>& starts, std::vector<int>& lengths)
{
    starts.resize(static_cast<size_t>(count));
    lengths.resize(static_cast<size_t>(count));
    // count must be positive. Each step adds the remainder to error and lengthens the run when
    // error reaches count. For total 10 and count 4: base is 2, runs are 2, 3, 2, 3, and they
    // start at 0, 2, 5, 7.
    const int base = total / count;
    int error = 0;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        starts[i] = start;
        lengths[i] = base;
        error += total - base * count;
        if (error >= count) {
            ++lengths[i];
            error -= count;
        }
        start += lengths[i];
    }
}

// Box-average shrink of the whole of src into the whole of dst, each channel on its own (no premultiplying),
// truncating. dst is no larger than src on either side. Seam: the shared pixel routines will offer this.
void BoxShrink(const TBitmap32& src, TBitmap32& dst)
{
    const int w = dst.Width();
    const int h = dst.Height();
    std::vector<int> colStarts, colLengths, rowStarts, rowLengths;
    // dst must be at least one pixel each way, because DistributeRuns divides by its sides.
    DistributeRuns(src.Width(), w, colStarts, colLengths);
    DistributeRuns(src.Height(), h, rowStarts, rowLengths);
    // Holds four sums per output column, refilled for each output row. The column runs cover a
    // source row left to right without gaps, so p walks each scanline once.
    std::vector<uint64_t> sums(static_cast<size_t>(w) * 4);
    for (int j = 0; j < h; ++j) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = rowStarts[j]; y < rowStarts[j] + rowLengths[j]; ++y) {
            const TColor32* p = src.ScanLine(y);
            uint64_t* sum = sums.data();
            for (int i = 0; i < w; ++i, sum += 4) {
                for (int n = 0; n < colLengths[i]; ++n, ++p) {
                    const TColor32 c = *p;
                    sum[0] += c & 0xFF;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += (c >> 16) & 0xFF;
                    sum[3] += c >> 24;
                }
            }
        }
        TColor32* out = dst.ScanLine(j);
        for (int i = 0; i < w; ++i) {
            const uint64_t area = static_cast<uint64_t>(rowLengths[j]) * static_cast<uint64_t>(colLengths[i]);
            const uint64_t* sum = &sums[static_cast<size_t>(i) * 4];
            out[i] = static_cast<TColor32>(sum[0] / area) | static_cast<TColor32>(sum[1] / area) << 8 |
                     static_cast<TColor32>(sum[2] / area) << 16 | static_cast<TColor32>(sum[3] / area) << 24;
        }
    }
}

// A side reduced by scale, rounded half to even but never below one pixel.
int ReducedSide(int side, float scale)
{
    // For example, side 5 at scale 0.5 gives 2.5, which becomes 2, and side 1 at scale 0.1 stays
    // 1.
    const long double exact = static_cast<long double>(side) * scale;
    return std::max(1, static_cast<int>(std::nearbyintl(exact)));
}

}  // namespace

std::array<uint8_t, TZpkHeader::kSize> TZpkHeader::ToBytes() const
{
    // The header is laid out as signature at 0, width at 4, height at 8, frame count at 12, the
    // five depths at 16..20, compression at 21 and the reserved word at 22.
    std::array<uint8_t, kSize> bytes{};
    std::memcpy(bytes.data(), Signature.data(), 4);
    StoreLE32(&bytes[4], static_cast<uint32_t>(Width));
    StoreLE32(&bytes[8], static_cast<uint32_t>(Height));
    StoreLE32(&bytes[12], static_cast<uint32_t>(FrameCount));
    std::memcpy(&bytes[16], Depth.data(), kZpkChannels);
    bytes[21] = Compression;
    StoreLE16(&bytes[22], Reserved);
    return bytes;
}

TZpkHeader TZpkHeader::FromBytes(const uint8_t* bytes)
{
    TZpkHeader h;
    std::memcpy(h.Signature.data(), bytes, 4);
    h.Width = static_cast<int32_t>(LoadLE32(bytes + 4));
    h.Height = static_cast<int32_t>(LoadLE32(bytes + 8));
    h.FrameCount = static_cast<int32_t>(LoadLE32(bytes + 12));
    std::memcpy(h.Depth.data(), bytes + 16, kZpkChannels);
    h.Compression = bytes[21];
    h.Reserved = LoadLE16(bytes + 22);
    return h;
}

uint64_t TZpkHeader::FrameSize() const
{
    if (Width <= 0 || Height <= 0) return 0;
    // Bytes per pixel are rounded up from the summed bits, not plane by plane. Depths 8, 8, 8, 8,
    // 0 give 4 bytes, so 3 x 2 pixels take 24. A 1-bit alpha with 8-bit grey gives 2 bytes.
    unsigned bits = 0;
    for (const uint8_t d : Depth) bits += d;
    // Saturates instead of wrapping for sides no reader accepts anyway.
    const unsigned __int128 size =
        static_cast<unsigned __int128>(Width) * ((bits + 7) / 8) * static_cast<uint64_t>(Height);
    return size > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(size);
}

bool TZpkImage::CanLoad(TStream* stream)
{
    if (!stream) return false;
    const int64_t start = stream->Position();
    char head[TZpkHeader::kSize] = {};
    const size_t got = stream->Read(head, sizeof head);
    stream->SetPosition(start);
    // Only the text up to the first NUL among the first four bytes is compared, so a fourth byte
    // other than NUL fails the test.
    const size_t length = strnlen(head, std::min<size_t>(got, 4));
    return std::string_view(head, length) == "ZPK";
}

void TZpkImage::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex)
{
    uint8_t headerBytes[TZpkHeader::kSize];
    ReadExact(stream, headerBytes, sizeof headerBytes);
    FHeader = TZpkHeader::FromBytes(headerBytes);
    // Width and Height are set before the checks, so they hold the header's values even when the
    // picture is rejected.
    Width = FHeader.Width;
    Height = FHeader.Height;
    if (Width < 0 || Height < 0) Corrupted();
    for (int c = 0; c < kZpkChannels; ++c) {
        if (!IsSupportedDepth(c, FHeader.Depth[c])) Corrupted();
    }
    if (int64_t{Width} * Height > TBitmap32::kMaxPixels) Corrupted();
    // A zero side, or all depths zero, gives an empty frame. The bitmap is left untouched and the
    // stream stays just after the header.
    if (FHeader.FrameSize() == 0) return;

    // Only files of two or more frames prefix each frame with its int32 length. The loop skips
    // pageIndex frames by those lengths, each checked against the bytes left. It reads the wanted
    // frame's length only to step past it. A count of 0 or 1 means one unprefixed frame, so only
    // page 0 exists.
    if (FHeader.FrameCount >= 2) {
        if (pageIndex < 0 || pageIndex >= FHeader.FrameCount) throw ERasterError(kNoPageText);
        for (;;) {
            const int32_t length = ReadInt32(stream);
            if (pageIndex == 0) break;
            if (length < 0 || static_cast<uint64_t>(length) > BytesLeft(stream)) Corrupted();
            stream.Seek(length, TSeekOrigin::soCurrent);
            --pageIndex;
        }
    } else if (pageIndex != 0) {
        throw ERasterError(kNoPageText);
    }

    std::vector<uint8_t> buffer;
    std::unique_ptr<uint8_t[]> decoded;
    const std::span<const uint8_t> planes = ReadFrame(stream, buffer, decoded);
    if (planes.empty()) return;

    // A maxSize that is zero, negative, or no smaller than the picture gives a scale outside (0,
    // 1), and no shrinking happens. For example, 1000 x 500 into 200 x 200 gives min(0.2, 0.4) =
    // 0.2 and a 200 x 100 bitmap.
    const float scale = static_cast<float>(
        std::min(static_cast<double>(maxSize.X) / Width, static_cast<double>(maxSize.Y) / Height));
    try {
        if (scale > 0 && scale < 1) {
            TBitmap32 full;
            PlanesToBitmap(planes, full);
            // The frame buffers are freed once the full-size bitmap holds the pixels, before the
            // reduced bitmap is allocated.
            buffer = {};
            decoded.reset();
            bitmap.SetSize(ReducedSide(Width, scale), ReducedSide(Height, scale));
            BoxShrink(full, bitmap);
        } else {
            PlanesToBitmap(planes, bitmap);
        }
    } catch (const Exception&) {
        Corrupted();
    }
}

std::span<const uint8_t> TZpkImage::ReadFrame(TStream& stream, std::vector<uint8_t>& buffer,
                                              std::unique_ptr<uint8_t[]>& decoded)
{
    const uint64_t frameSize = FHeader.FrameSize();
    switch (FHeader.Compression) {
        case kZpkRawPlanes:
            // Checked before resizing, so a header cannot make the reader allocate a frame the
            // stream does not hold.
            if (frameSize > BytesLeft(stream)) Corrupted();
            buffer.resize(frameSize);
            ReadExact(stream, buffer.data(), buffer.size());
            return buffer;
        case kZpkCompressed: {
            // The decoded size must equal the header's frame size, and the compressed size must
            // fit in what remains of the stream.
            const int32_t sourceSize = ReadInt32(stream);
            const int32_t compressedSize = ReadInt32(stream);
            if (sourceSize < 0 || static_cast<uint64_t>(sourceSize) != frameSize) Corrupted();
            if (compressedSize < 0 || static_cast<uint64_t>(compressedSize) > BytesLeft(stream)) Corrupted();
            // A frame larger than compressedSize bytes could decode to is rejected before either
            // buffer is allocated.
            if (frameSize > MaxDecompressedSize(static_cast<uint64_t>(compressedSize))) Corrupted();
            // Both buffers are written whole before they are read, so neither is cleared first.
            const auto compressed =
                std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(compressedSize));
            ReadExact(stream, compressed.get(), static_cast<size_t>(compressedSize));
            decoded = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(frameSize));
            const std::span<uint8_t> planes(decoded.get(), static_cast<size_t>(frameSize));
            try {
                DecompressBytesInto({compressed.get(), static_cast<size_t>(compressedSize)}, planes);
            } catch (const EFormatError&) {
                Corrupted();
            }
            return planes;
        }
        default:
            // The codec sizes the buffer once it knows it can read the frame: an unknown codec byte must not
            // cost a frame's worth of memory first.
            DecompressOther(FHeader.Compression, stream, buffer);
            // The other codec must yield exactly the header's frame size, whatever it read.
            if (buffer.size() != frameSize) Corrupted();
            return buffer;
    }
}

void TZpkImage::DecompressOther(uint8_t, TStream&, std::vector<uint8_t>&)
{
    // The stream arrives positioned at the frame's data, after the header and any frame-length
    // prefix.
    throw ERasterError(kNoCodecText);
}

void TZpkImage::PlanesToBitmap(std::span<const uint8_t> buffer, TBitmap32& bitmap)
{
    const uint64_t pixels = static_cast<uint64_t>(FHeader.Width) * static_cast<uint64_t>(FHeader.Height);
    uint64_t needed = 0;
    for (int c = 0; c < kZpkChannels; ++c) {
        if (!IsSupportedDepth(c, FHeader.Depth[c])) throw ERasterError(kBitDepthText);
        needed += PlaneBytes(FHeader.Depth[c], pixels);
    }
    // 1-bit planes are padded to whole bytes, which the frame size does not allow for.
    if (needed > buffer.size()) Corrupted();

    bitmap.SetSize(FHeader.Width, FHeader.Height);
    TColor32* const px = bitmap.Bits();
    const size_t n = static_cast<size_t>(pixels);
    const uint8_t* plane = buffer.data();

    // The planes our own pictures have, alpha, red, green and blue of 8 bits, in one pass.
    if (FHeader.Depth[0] == 8 && FHeader.Depth[1] == 8 && FHeader.Depth[2] == 8 && FHeader.Depth[3] == 8 &&
        FHeader.Depth[4] == 0) {
        // Each plane holds n bytes, one after another, in the order alpha, red, green, blue. They
        // are packed with alpha in the top byte down to blue in the lowest.
        const uint8_t *a = plane, *r = plane + n, *g = plane + 2 * n, *b = plane + 3 * n;
        for (size_t i = 0; i < n; ++i)
            px[i] = TColor32{a[i]} << 24 | TColor32{r[i]} << 16 | TColor32{g[i]} << 8 | b[i];
        return;
    }
    // Bits are read most significant first; pixel 9 is bit 6 of byte 1.
    auto bit = [](const uint8_t* p, size_t i) { return (p[i >> 3] >> (7 - (i & 7))) & 1; };

    // With no alpha plane every pixel is opaque black. A 1-bit plane gives opaque black or fully
    // clear pixels. An 8-bit plane supplies the alpha byte. Colour is ORed in below.
    switch (FHeader.Depth[0]) {
        case 0:
            std::fill(px, px + n, 0xFF000000u);
            break;
        case 1:
            for (size_t i = 0; i < n; ++i) px[i] = bit(plane, i) ? 0xFF000000u : 0u;
            break;
        default:
            for (size_t i = 0; i < n; ++i) px[i] = TColor32{plane[i]} << 24;
            break;
    }
    plane += PlaneBytes(FHeader.Depth[0], pixels);

    // An absent colour plane is skipped: its channel stays zero and the plane pointer does not
    // move, so the grey plane follows whichever colour planes are present.
    for (int c = 1; c <= 3; ++c) {
        if (FHeader.Depth[c] != 8) continue;
        const int shift = 8 * (3 - c);
        for (size_t i = 0; i < n; ++i) px[i] |= TColor32{plane[i]} << shift;
        plane += n;
    }

    // A grey channel gives the same value to red, green and blue.
    auto setGrey = [](TColor32& p, uint8_t v) { p = (p & 0xFF000000u) | (TColor32{v} * 0x010101u); };
    // Grey replaces red, green and blue and keeps alpha; grey 0x80 over alpha 0xFF gives
    // 0xFF808080.
    if (FHeader.Depth[4] == 1) {
        for (size_t i = 0; i < n; ++i) setGrey(px[i], bit(plane, i) ? 255 : 0);
    } else if (FHeader.Depth[4] == 8) {
        for (size_t i = 0; i < n; ++i) setGrey(px[i], plane[i]);
    }
}

void TZpkImage::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    // The header is rebuilt from scratch, so Header() afterwards describes what was written.
    FHeader = TZpkHeader{};
    FHeader.Width = bitmap.Width();
    FHeader.Height = bitmap.Height();
    FHeader.FrameCount = 1;
    FHeader.Depth = kWrittenDepths;
    FHeader.Compression = kZpkCompressed;
    const auto headerBytes = FHeader.ToBytes();
    stream.WriteBuffer(headerBytes.data(), headerBytes.size());

    const size_t n = static_cast<size_t>(bitmap.PixelCount());
    // An empty bitmap is written as a header with frame size zero and no frame data, which
    // LoadFromStream returns from without touching the bitmap.
    if (n == 0) return;
    // The planes are laid out as all alphas, then reds, greens and blues, the order that
    // PlanesToBitmap's single pass reads.
    std::vector<uint8_t> planes(4 * n);
    const TColor32* px = bitmap.Bits();
    for (size_t i = 0; i < n; ++i) {
        const TColor32 c = px[i];
        planes[i] = static_cast<uint8_t>(c >> 24);
        planes[n + i] = static_cast<uint8_t>(c >> 16);
        planes[2 * n + i] = static_cast<uint8_t>(c >> 8);
        planes[3 * n + i] = static_cast<uint8_t>(c);
    }
    const std::vector<uint8_t> compressed = CompressBytes(std::move(planes));
    if (compressed.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw ERasterError("Picture too large for ZPK");
    // These are the two sizes ReadFrame checks before the data: the plane bytes (the header's
    // frame size) and the compressed length. FrameCount is 1, so no frame-length prefix goes
    // before them.
    WriteInt32(stream, static_cast<int32_t>(4 * n));
    WriteInt32(stream, static_cast<int32_t>(compressed.size()));
    stream.WriteBuffer(compressed.data(), compressed.size());
}

void TZpkGraphic::LoadFromStream(TStream& stream)
{
    TZpkImage image;
    // A zero maxSize gives a scale of zero, so the picture is never shrunk.
    TPoint noLimit{0, 0};
    image.LoadFromStream(stream, FBitmap, noLimit, 0);
}

void TZpkGraphic::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

void RegisterZpkFormat()
{
    RegisterRasterFormat(RasterClassOf<TZpkImage>(), "ZPK Image", ".zpk;", kZpkFlags);
}

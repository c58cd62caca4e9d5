#include "imaging/dtpRasterPNG.h"

// libpng reports fatal errors through a callback that must not return; it jumps back to the setjmp of the
// operation in progress. Every function that holds a setjmp below calls only C code after it and keeps no
// object with a destructor alive across a call that may jump.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Colour profiles and text run to a few hundred kilobytes; 8 MB is libpng's own suggested limit.
constexpr png_alloc_size_t kLongestAncillaryChunk = 8'000'000;

struct TPngState {
    char Message[256] = "PNG file is corrupt";
    // Reading: the bytes and how far the decoder got.
    std::span<const uint8_t> Input;
    size_t Position = 0;
    // Writing: where the encoder's bytes go.
    std::vector<uint8_t>* Output = nullptr;
};

[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
    std::snprintf(state->Message, sizeof state->Message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<TPngState*>(png_get_io_ptr(png));
    if (length > state->Input.size() - state->Position) png_error(png, "PNG file is truncated");
    if (length) std::memcpy(data, state->Input.data() + state->Position, length);
    state->Position += length;
}

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<TPngState*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        state->Output->insert(state->Output->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) png_error(png, "Out of memory");
}

void PngFlush(png_structp) {}

class TPngDecoder {
public:
    explicit TPngDecoder(std::span<const uint8_t> bytes)
    {
        FState.Input = bytes;
        FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &FState, PngError, PngWarning);
        if (FPng) FInfo = png_create_info_struct(FPng);
        if (!FPng || !FInfo) throw std::bad_alloc();
        png_set_read_fn(FPng, &FState, PngRead);
    }
    ~TPngDecoder() { png_destroy_read_struct(&FPng, &FInfo, nullptr); }
    TPngDecoder(const TPngDecoder&) = delete;
    TPngDecoder& operator=(const TPngDecoder&) = delete;

    // Reads the header and asks libpng for 8-bit blue, green, red and alpha, whatever the file holds.
    bool ReadHeader()
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        png_set_user_limits(FPng, 0x7FFFFFFF, 0x7FFFFFFF);
        // Compressed text and colour profiles inflate to at most this; the picture itself streams in.
        png_set_chunk_malloc_max(FPng, kLongestAncillaryChunk);
        png_read_info(FPng, FInfo);
        const int colorType = png_get_color_type(FPng, FInfo);
        const int depth = png_get_bit_depth(FPng, FInfo);
        FWidth = png_get_image_width(FPng, FInfo);
        FHeight = png_get_image_height(FPng, FInfo);
        FPixelBytes = (uint64_t{FWidth} * png_get_channels(FPng, FInfo) * static_cast<unsigned>(depth) + 7) /
                      8 * FHeight;
        FHasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(FPng, FInfo, PNG_INFO_tRNS);
        if (depth == 16) png_set_strip_16(FPng);
        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(FPng);
        if (!(colorType & PNG_COLOR_MASK_COLOR) && depth < 8) png_set_expand_gray_1_2_4_to_8(FPng);
        if (png_get_valid(FPng, FInfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(FPng);
        if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(FPng);
        png_set_bgr(FPng);
        if (!FHasAlpha) png_set_filler(FPng, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(FPng);
        png_read_update_info(FPng, FInfo);
        if (png_get_rowbytes(FPng, FInfo) != size_t{FWidth} * 4) png_error(FPng, "Unsupported PNG layout");
        return true;
    }

    bool ReadImage(png_bytepp rows)
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        png_read_image(FPng, rows);
        return true;
    }

    // Reads the chunks after the image, so the stream ends up behind the file; a broken tail is forgiven
    // because the picture is complete.
    void ReadEnd()
    {
        if (setjmp(png_jmpbuf(FPng))) return;
        png_read_end(FPng, nullptr);
    }

    uint32_t Width() const { return FWidth; }
    uint32_t Height() const { return FHeight; }
    // The pixel bytes the image data inflates to at least, filter bytes left out.
    uint64_t PixelBytes() const { return FPixelBytes; }
    bool HasAlpha() const { return FHasAlpha; }
    const char* Message() const { return FState.Message; }
    size_t Consumed() const { return FState.Position; }

private:
    TPngState FState;
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
    uint32_t FWidth = 0;
    uint32_t FHeight = 0;
    uint64_t FPixelBytes = 0;
    bool FHasAlpha = false;
};

class TPngEncoder {
public:
    explicit TPngEncoder(std::vector<uint8_t>& output)
    {
        FState.Output = &output;
        FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &FState, PngError, PngWarning);
        if (FPng) FInfo = png_create_info_struct(FPng);
        if (!FPng || !FInfo) throw std::bad_alloc();
        png_set_write_fn(FPng, &FState, PngWrite, PngFlush);
    }
    ~TPngEncoder() { png_destroy_write_struct(&FPng, &FInfo); }
    TPngEncoder(const TPngEncoder&) = delete;
    TPngEncoder& operator=(const TPngEncoder&) = delete;

    bool Encode(const TBitmap32& bitmap, png_bytepp rows, bool interlaced)
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        png_set_IHDR(FPng, FInfo, static_cast<png_uint_32>(bitmap.Width()),
                     static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(FPng, 9);
        png_write_info(FPng, FInfo);
        png_set_bgr(FPng);
        png_write_image(FPng, rows);
        png_write_end(FPng, nullptr);
        return true;
    }

    const char* Message() const { return FState.Message; }

private:
    TPngState FState;
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

std::vector<png_bytep> RowPointers(const TBitmap32& bitmap)
{
    std::vector<png_bytep> rows(static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(const_cast<TColor32*>(bitmap.ScanLine(y)));
    return rows;
}

// The bytes before the first chunk whose declared length runs past the end of the input. libpng allocates and
// clears a buffer of the declared length for some chunks before it reads their data, so a few bytes claiming
// a 2 GB chunk would cost 2 GB; ending the input before such a chunk gives the same truncation at once.
std::span<const uint8_t> WholeChunks(std::span<const uint8_t> bytes)
{
    constexpr size_t kSignature = 8, kHeader = 8, kCrc = 4;
    size_t position = kSignature;
    while (position + kHeader <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + position;
        const uint32_t length =
            uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 | uint32_t{chunk[2]} << 8 | chunk[3];
        const size_t rest = bytes.size() - position - kHeader;
        if (length > rest || rest - length < kCrc) return bytes.first(position);
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        position += kHeader + length + kCrc;
    }
    return bytes;
}

// The bytes of image data (IDAT chunks) among whole chunks.
uint64_t ImageDataBytes(std::span<const uint8_t> bytes)
{
    constexpr size_t kSignature = 8, kHeader = 8, kCrc = 4;
    uint64_t total = 0;
    for (size_t position = kSignature; position + kHeader <= bytes.size();) {
        const uint8_t* chunk = bytes.data() + position;
        const uint32_t length =
            uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 | uint32_t{chunk[2]} << 8 | chunk[3];
        if (length > bytes.size() - position - kHeader) break;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) total += length;
        position += kHeader + length + kCrc;
    }
    return total;
}

// Deflate turns one byte into at most about 1032; a picture whose data could not fill it even at that rate
// is refused before its bitmap is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

// Decodes into bitmap; returns whether the file carries transparency (an alpha channel or tRNS).
bool DecodePng(std::span<const uint8_t> bytes, TBitmap32& bitmap, size_t* consumed, int32_t* width,
               int32_t* height)
{
    const std::span<const uint8_t> chunks = WholeChunks(bytes);
    TPngDecoder decoder(chunks);
    if (!decoder.ReadHeader()) throw ERasterError(decoder.Message());
    if (uint64_t{decoder.Width()} * decoder.Height() > TBitmap32::kMaxPixels)
        throw ERasterError("PNG image is too large");
    if (ImageDataBytes(chunks) * kMaxInflateRatio < decoder.PixelBytes())
        throw ERasterError("PNG file is truncated");
    *width = static_cast<int32_t>(decoder.Width());
    *height = static_cast<int32_t>(decoder.Height());
    bitmap.SetSize(*width, *height);
    std::vector<png_bytep> rows = RowPointers(bitmap);
    if (!decoder.ReadImage(rows.data())) throw ERasterError(decoder.Message());
    decoder.ReadEnd();
    if (consumed) *consumed = decoder.Consumed();
    return decoder.HasAlpha();
}

}  // namespace

void TdtpPngFormat::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint&, int pageIndex)
{
    if (pageIndex > 0) throw ERasterError("Requested non-existing page");
    const int64_t start = stream.Position();
    const std::vector<uint8_t> bytes = stream.ReadRemaining();
    size_t consumed = 0;
    DecodePng(bytes, bitmap, &consumed, &Width, &Height);
    stream.SetPosition(start + static_cast<int64_t>(consumed));
}

void TdtpPngFormat::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows = RowPointers(bitmap);
    TPngEncoder encoder(bytes);
    if (!encoder.Encode(bitmap, rows.data(), Interlaced)) throw ERasterError(encoder.Message());
    stream.WriteBuffer(bytes);
}

void LoadPngFile(const std::string& fileName, TBitmap32& bitmap)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
    int32_t width = 0, height = 0;
    DecodePng(bytes, bitmap, nullptr, &width, &height);
    // Thumbnails are shown as drawn over white; a partly transparent pixel keeps that blend as its colour.
    for (TColor32& c : bitmap.Pixels()) {
        const uint32_t a = c >> 24;
        auto over = [a](uint32_t v) { return (v * a + 255 * (255 - a) + 127) / 255; };
        c = a << 24 | over(c >> 16 & 0xFF) << 16 | over(c >> 8 & 0xFF) << 8 | over(c & 0xFF);
    }
}

void RegisterPngFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpPngFormat>(), "Portable Network Graphics", ".png;.pwt;.pww;",
                         0x004F);
}

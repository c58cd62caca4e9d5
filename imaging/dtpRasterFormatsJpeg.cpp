// The JPEG format of the raster registry, on libjpeg(-turbo).
//
// libjpeg reports fatal errors through a callback that must not return; it jumps back to the setjmp of the
// operation in progress. Every function that holds a setjmp below calls only C code after it and keeps no
// object with a destructor alive across a call that may jump.

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/Rounding.h"

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

// Progressive files keep every coefficient of the picture in memory; beyond this the decoder gives up
// instead of asking for more.
constexpr long kMaxDecoderMemory = 1L << 30;
// A file of endless tiny scans would keep a progressive decoder busy for ever.
constexpr int kMaxScans = 500;

struct TJpegError {
    jpeg_error_mgr Manager;  // first, so libjpeg's pointer to it is a pointer to the whole
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    info->err->format_message(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// Warnings (a truncated file, a corrupt marker) let libjpeg go on with what it has; they are not shown.
void JpegIgnoreMessage(j_common_ptr, int) {}

void JpegLimitScans(j_common_ptr info)
{
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    if (decoder->input_scan_number <= kMaxScans) return;
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    std::snprintf(error->Message, sizeof error->Message, "JPEG file has too many scans");
    std::longjmp(error->Jump, 1);
}

void InitError(TJpegError& error, jpeg_error_mgr*& target)
{
    target = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegIgnoreMessage;
    error.Message[0] = '\0';
}

// Pillow's and the usual CMYK to RGB: each colour is the product of the inverted ink and inverted black.
uint8_t InkToColor(uint8_t ink, uint8_t black)
{
    const int paper = 255 - black;
    const int t = ink * paper + 128;
    return static_cast<uint8_t>(paper - (((t >> 8) + t) >> 8));
}

class TJpegDecoder {
public:
    explicit TJpegDecoder(std::span<const uint8_t> bytes) : FBytes(bytes)
    {
        InitError(FError, FInfo.err);
        FProgress.progress_monitor = JpegLimitScans;
    }
    ~TJpegDecoder()
    {
        if (FCreated) jpeg_destroy_decompress(&FInfo);
    }
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;

    // Reads the header and sets up decoding at 1/denominator.
    bool ReadHeader(const TPoint& maxSize)
    {
        if (setjmp(FError.Jump)) return false;
        jpeg_create_decompress(&FInfo);
        FCreated = true;
        FInfo.mem->max_memory_to_use = kMaxDecoderMemory;
        FInfo.progress = &FProgress;
        jpeg_mem_src(&FInfo, FBytes.data(), static_cast<unsigned long>(FBytes.size()));
        jpeg_read_header(&FInfo, TRUE);
        FCmyk = FInfo.jpeg_color_space == JCS_CMYK || FInfo.jpeg_color_space == JCS_YCCK;
        FInfo.out_color_space = FCmyk ? JCS_CMYK : JCS_EXT_BGRA;
        FInfo.scale_num = 1;
        FInfo.scale_denom = static_cast<unsigned>(TdtpJpgFormat::ScaleDenominator(
            static_cast<int32_t>(FInfo.image_width), static_cast<int32_t>(FInfo.image_height), maxSize));
        FInfo.dct_method = JDCT_ISLOW;
        FInfo.do_fancy_upsampling = TRUE;
        jpeg_calc_output_dimensions(&FInfo);
        return true;
    }

    // Fills bitmap, already sized to the output, row by row; row is scratch space of 4 bytes per pixel.
    // The bitmap's contents start undefined; on failure the rows not yet decoded are cleared, so a broken
    // file shows what was read above transparent black.
    bool Decode(TBitmap32& bitmap, uint8_t* row)
    {
        if (setjmp(FError.Jump)) {
            const int done = std::min(static_cast<int>(FInfo.output_scanline), bitmap.Height());
            std::fill(bitmap.Bits() + static_cast<size_t>(done) * bitmap.Width(),
                      bitmap.Bits() + bitmap.PixelCount(), TColor32{0});
            return false;
        }
        jpeg_start_decompress(&FInfo);
        const bool inverted = FInfo.saw_Adobe_marker;
        while (FInfo.output_scanline < FInfo.output_height) {
            const int y = static_cast<int>(FInfo.output_scanline);
            TColor32* out = bitmap.ScanLine(y);
            JSAMPROW target = FCmyk ? row : reinterpret_cast<JSAMPROW>(out);
            jpeg_read_scanlines(&FInfo, &target, 1);
            if (!FCmyk) continue;
            for (int x = 0; x < bitmap.Width(); ++x) {
                uint8_t ink[4];
                for (int i = 0; i < 4; ++i) ink[i] = inverted ? 255 - row[4 * x + i] : row[4 * x + i];
                out[x] = 0xFF000000u | TColor32{InkToColor(ink[0], ink[3])} << 16 |
                         TColor32{InkToColor(ink[1], ink[3])} << 8 | InkToColor(ink[2], ink[3]);
            }
        }
        jpeg_finish_decompress(&FInfo);
        return true;
    }

    const jpeg_decompress_struct& Info() const { return FInfo; }
    const char* Message() const { return FError.Message; }
    size_t Consumed() const { return FBytes.size() - FInfo.src->bytes_in_buffer; }

private:
    std::span<const uint8_t> FBytes;
    jpeg_decompress_struct FInfo{};
    TJpegError FError{};
    jpeg_progress_mgr FProgress{};
    bool FCreated = false;
    bool FCmyk = false;
};

// Compressed bytes go to the stream a buffer at a time, so that a large export holds one buffer of its file
// instead of all of it. A write that fails ends the encoding with the stream's message.
struct TJpegStreamDestination {
    jpeg_destination_mgr Manager;  // first, so libjpeg's pointer to it is a pointer to the whole
    TStream* Stream = nullptr;
    std::vector<uint8_t> Buffer;
    std::string Failure;
};

constexpr size_t kJpegWriteBuffer = 64 * 1024;

void JpegWrite(j_compress_ptr info, size_t count)
{
    auto* destination = reinterpret_cast<TJpegStreamDestination*>(info->dest);
    bool failed = false;
    try {
        destination->Stream->WriteBuffer(std::span<const uint8_t>(destination->Buffer.data(), count));
    } catch (const std::exception& error) {
        destination->Failure = error.what();
        failed = true;
    }
    // Out of the handler before jumping, so that the exception is done with.
    if (failed) {
        auto* jpegError = reinterpret_cast<TJpegError*>(info->err);
        std::snprintf(jpegError->Message, sizeof jpegError->Message, "%s", destination->Failure.c_str());
        std::longjmp(jpegError->Jump, 1);
    }
    destination->Manager.next_output_byte = destination->Buffer.data();
    destination->Manager.free_in_buffer = destination->Buffer.size();
}

void JpegInitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<TJpegStreamDestination*>(info->dest);
    destination->Manager.next_output_byte = destination->Buffer.data();
    destination->Manager.free_in_buffer = destination->Buffer.size();
}

boolean JpegEmptyBuffer(j_compress_ptr info)
{
    JpegWrite(info, reinterpret_cast<TJpegStreamDestination*>(info->dest)->Buffer.size());
    return TRUE;
}

void JpegTermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<TJpegStreamDestination*>(info->dest);
    JpegWrite(info, destination->Buffer.size() - destination->Manager.free_in_buffer);
}

class TJpegEncoder {
public:
    explicit TJpegEncoder(TStream& stream)
    {
        InitError(FError, FInfo.err);
        FDestination.Stream = &stream;
        FDestination.Buffer.resize(kJpegWriteBuffer);
        FDestination.Manager.init_destination = JpegInitDestination;
        FDestination.Manager.empty_output_buffer = JpegEmptyBuffer;
        FDestination.Manager.term_destination = JpegTermDestination;
    }
    ~TJpegEncoder()
    {
        if (FCreated) jpeg_destroy_compress(&FInfo);
    }
    TJpegEncoder(const TJpegEncoder&) = delete;
    TJpegEncoder& operator=(const TJpegEncoder&) = delete;

    bool Encode(TPictureBands& bands, int quality, double dpi)
    {
        if (setjmp(FError.Jump)) return false;
        jpeg_create_compress(&FInfo);
        FCreated = true;
        FInfo.dest = &FDestination.Manager;
        FInfo.image_width = static_cast<JDIMENSION>(bands.Width());
        FInfo.image_height = static_cast<JDIMENSION>(bands.Height());
        FInfo.input_components = 4;
        FInfo.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&FInfo);
        jpeg_set_quality(&FInfo, quality, TRUE);
        // JFIF keeps whole dots per inch in 16 bits.
        if (dpi >= 1 && dpi <= 65535) {
            FInfo.density_unit = 1;
            FInfo.X_density = FInfo.Y_density = static_cast<UINT16>(RoundHalfEven(dpi));
        }
        jpeg_start_compress(&FInfo, TRUE);
        for (int band = 0; band < bands.BandCount(); ++band) {
            const TBandRows source = bands.Band(band);
            while (FInfo.next_scanline < static_cast<JDIMENSION>(bands.BandBottom(band))) {
                auto* row = reinterpret_cast<JSAMPROW>(
                    const_cast<TColor32*>(source.Row(static_cast<int>(FInfo.next_scanline))));
                jpeg_write_scanlines(&FInfo, &row, 1);
            }
        }
        jpeg_finish_compress(&FInfo);
        return true;
    }

    const char* Message() const { return FError.Message; }

private:
    jpeg_compress_struct FInfo{};
    TJpegError FError{};
    TJpegStreamDestination FDestination{};
    bool FCreated = false;
};

}  // namespace

TdtpJpgFormat::TdtpJpgFormat() : Quality(::JpegQuality.load()) {}

int TdtpJpgFormat::ScaleDenominator(int32_t width, int32_t height, const TPoint& maxSize)
{
    int s = 1;
    while (int64_t{width} >= int64_t{maxSize.X} * 2 * s && int64_t{height} >= int64_t{maxSize.Y} * 2 * s &&
           s < 5)
        s *= 2;
    return s;
}

void TdtpJpgFormat::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex)
{
    if (pageIndex > 0) throw ERasterError("Requested non-existing page");
    const int64_t start = stream.Position();
    const std::vector<uint8_t> bytes = stream.ReadRemaining();
    TJpegDecoder decoder(bytes);
    if (!decoder.ReadHeader(maxSize)) throw ERasterError(decoder.Message());
    const auto& info = decoder.Info();
    Width = static_cast<int32_t>(info.image_width);
    Height = static_cast<int32_t>(info.image_height);
    if (int64_t{info.output_width} * info.output_height > TBitmap32::kMaxPixels)
        throw ERasterError("JPEG image is too large");
    // Huffman-coded data spends at least one bit on every 8 x 8 block of a component, so a file far smaller
    // than its blocks cannot hold its picture; decoding it would still allocate and clear the whole size.
    // The bound leaves room for a file cut to an eighth of the smallest complete one.
    int64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks =
            std::max(blocks, int64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks);
    if (static_cast<int64_t>(bytes.size()) * 64 < blocks)
        throw ERasterError("JPEG data is too short for its size");
    std::vector<uint8_t> row(size_t{info.output_width} * 4);
    bitmap.SetSizeForOverwrite(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (!decoder.Decode(bitmap, row.data())) throw ERasterError(decoder.Message());
    stream.SetPosition(start + static_cast<int64_t>(decoder.Consumed()));
}

void TdtpJpgFormat::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    TPictureBands bands(bitmap);
    SaveBandsToStream(stream, bands);
}

void TdtpJpgFormat::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    TJpegEncoder encoder(stream);
    if (!encoder.Encode(bands, EffectiveJpegQuality(Quality), Dpi)) throw ERasterError(encoder.Message());
}

void RegisterJpgFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpJpgFormat>(), "JPEG images", ".jpg;.jp;.jpeg;", 0x0E1F);
}

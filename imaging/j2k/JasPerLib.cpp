// The JPEG 2000 library of the program: OpenJPEG behind the three entry points of TImageContainer.h. It
// loads every JPEG 2000 file OpenJPEG reads whose components share one size, scaled to 8 bits, and saves
// losslessly.

#include <fcntl.h>
#include <openjpeg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/j2k/TImageContainer.h"

#define J2K_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Larger headers are refused before anything is decoded: the program's bitmaps hold at most 2^28 pixels, and
// OpenJPEG keeps 32 bits for every sample of every component, so the samples are capped as well (1 GB).
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
constexpr uint64_t kMaxSamples = uint64_t{1} << 28;
constexpr uint32_t kMaxComponents = 15;
// Even a picture of one flat colour needs some bytes per code block; a header claiming more samples than
// this many per byte of its file (beyond a first free allowance) is no picture, only a request for memory.
constexpr uint64_t kSamplesPerByte = 4096;
constexpr uint64_t kFreeSamples = uint64_t{1} << 24;

// Every tile holds one tile-part at least: its start-of-tile segment (12 bytes) and start-of-data marker.
constexpr uint64_t kLeastTileBytes = 14;

void Quiet(const char*, void*) {}

// The bytes of a picture, in memory or in its file, read at any offset.
struct TSource {
    const uint8_t* Data = nullptr;
    int Handle = -1;
    uint64_t Size = 0;
    bool Read(uint64_t at, uint8_t* out, size_t count) const
    {
        if (at > Size || count > Size - at) return false;
        if (Data) {
            std::memcpy(out, Data + at, count);
            return true;
        }
        return ::pread(Handle, out, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count);
    }
};

uint64_t BigEndian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The tiles the codestream's size segment asks for, and how many bytes that codestream has: a JP2 file's is
// the content of its "jp2c" box. Zero tiles when the header is not as expected; OpenJPEG then says why.
uint64_t ClaimedTiles(const TSource& source, OPJ_CODEC_FORMAT format, uint64_t& length)
{
    uint64_t start = 0;
    length = source.Size;
    if (format == OPJ_CODEC_JP2) {
        // Boxes: a 32-bit length (1: a 64-bit one follows the type; 0: to the end), then the type.
        for (int boxes = 0; start < source.Size && boxes < 1024; ++boxes) {
            uint8_t box[16];
            if (!source.Read(start, box, 8)) return 0;
            uint64_t size = BigEndian(box, 4), header = 8;
            if (size == 1) {
                if (!source.Read(start + 8, box + 8, 8)) return 0;
                size = BigEndian(box + 8, 8);
                header = 16;
            } else if (size == 0) {
                size = source.Size - start;
            }
            if (size < header || size > source.Size - start) return 0;
            if (std::memcmp(box + 4, "jp2c", 4) == 0) {
                start += header;
                length = size - header;
                break;
            }
            start += size;
        }
    }
    // SOC, then SIZ: its length, capabilities, then eight 32-bit sizes and offsets.
    uint8_t siz[42];
    if (!source.Read(start, siz, sizeof siz) || BigEndian(siz, 2) != 0xFF4F || BigEndian(siz + 2, 2) != 0xFF51)
        return 0;
    const uint64_t width = BigEndian(siz + 8, 4), height = BigEndian(siz + 12, 4);
    const uint64_t tileWidth = BigEndian(siz + 24, 4), tileHeight = BigEndian(siz + 28, 4);
    const uint64_t tileX = BigEndian(siz + 32, 4), tileY = BigEndian(siz + 36, 4);
    if (tileWidth == 0 || tileHeight == 0 || tileX >= width || tileY >= height) return 0;
    return ((width - tileX + tileWidth - 1) / tileWidth) * ((height - tileY + tileHeight - 1) / tileHeight);
}

OPJ_CODEC_FORMAT CodecOf(const char* extension)
{
    std::string e = extension ? extension : "";
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    if (e == "jp2") return OPJ_CODEC_JP2;
    if (e == "j2k" || e == "j2c" || e == "jpc") return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

struct TCodec {
    opj_codec_t* Codec = nullptr;
    opj_stream_t* Stream = nullptr;
    opj_image_t* Image = nullptr;
    ~TCodec()
    {
        if (Image) opj_image_destroy(Image);
        if (Stream) opj_stream_destroy(Stream);
        if (Codec) opj_destroy_codec(Codec);
    }
    void Silence()
    {
        opj_set_error_handler(Codec, Quiet, nullptr);
        opj_set_warning_handler(Codec, Quiet, nullptr);
        opj_set_info_handler(Codec, Quiet, nullptr);
    }
};

uint8_t To8Bits(OPJ_INT32 value, const opj_image_comp_t& comp)
{
    int64_t v = value;
    if (comp.sgnd) v += int64_t{1} << (comp.prec - 1);
    const int64_t top = (int64_t{1} << comp.prec) - 1;
    v = std::clamp<int64_t>(v, 0, top);
    if (comp.prec > 8) return static_cast<uint8_t>(v >> (comp.prec - 8));
    return static_cast<uint8_t>(v * 255 / top);
}

bool SameGeometry(const opj_image_t& image)
{
    const opj_image_comp_t& first = image.comps[0];
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        if (c.dx != 1 || c.dy != 1 || c.w != first.w || c.h != first.h || c.prec < 1 || c.prec > 31)
            return false;
    }
    return true;
}

// A picture's bytes in memory, read through OpenJPEG's stream callbacks.
struct TMemory {
    const uint8_t* Data;
    size_t Size;
    size_t Position;
};

constexpr OPJ_SIZE_T kMemoryChunk = 1 << 16;

OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* m = static_cast<TMemory*>(user);
    const size_t n = std::min<size_t>(count, m->Size - m->Position);
    if (n == 0) return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, m->Data + m->Position, n);
    m->Position += n;
    return n;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* user)
{
    auto* m = static_cast<TMemory*>(user);
    if (count < 0) {
        const size_t back = std::min<size_t>(static_cast<size_t>(-count), m->Position);
        m->Position -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), m->Size - m->Position);
    m->Position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekMemory(OPJ_OFF_T to, void* user)
{
    auto* m = static_cast<TMemory*>(user);
    if (to < 0 || static_cast<uint64_t>(to) > m->Size) return OPJ_FALSE;
    m->Position = static_cast<size_t>(to);
    return OPJ_TRUE;
}

}  // namespace

J2K_EXPORT int LibLoadImageEx(const uint8_t* data, size_t size, const char* fileName, const char* extension,
                              int32_t maxWidth, int32_t maxHeight, TImageContainer* container);

J2K_EXPORT int LibLoadImage(const char* fileName, const char* extension, TImageContainer* container)
{
    return LibLoadImageEx(nullptr, 0, fileName, extension, 0, 0, container);
}

J2K_EXPORT int LibLoadImageEx(const uint8_t* bytes, size_t size, const char* fileName, const char* extension,
                              int32_t maxWidth, int32_t maxHeight, TImageContainer* container)
{
    const uint8_t* const data = bytes;
    if ((!data && !fileName) || !container) return kContainerBadData;
    std::memset(container, 0, sizeof *container);
    const OPJ_CODEC_FORMAT format = CodecOf(extension);
    if (format == OPJ_CODEC_UNKNOWN) return kContainerBadPixelFormat;
    TCodec codec;
    TMemory memory{data, size, 0};
    TSource source;
    source.Data = data;
    source.Size = size;
    struct THandle {
        int Value = -1;
        ~THandle()
        {
            if (Value >= 0) ::close(Value);
        }
    } handle;
    if (!data) {
        // A regular file only: opening a pipe does not wait for a writer.
        handle.Value = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        if (handle.Value < 0 || fstat(handle.Value, &status) != 0 || !S_ISREG(status.st_mode))
            return kContainerCannotOpen;
        source.Handle = handle.Value;
        source.Size = static_cast<uint64_t>(status.st_size);
    }
    // OpenJPEG sets up every tile the header claims when it reads the header: a count the codestream's bytes
    // cannot hold is refused first.
    uint64_t codestream = 0;
    if (ClaimedTiles(source, format, codestream) > codestream / kLeastTileBytes) return kContainerBadData;
    uint64_t length = source.Size;
    if (data) {
        codec.Stream = opj_stream_create(kMemoryChunk, OPJ_TRUE);
        if (!codec.Stream) return kContainerBadData;
        opj_stream_set_user_data(codec.Stream, &memory, nullptr);
        opj_stream_set_user_data_length(codec.Stream, size);
        opj_stream_set_read_function(codec.Stream, ReadMemory);
        opj_stream_set_skip_function(codec.Stream, SkipMemory);
        opj_stream_set_seek_function(codec.Stream, SeekMemory);
    } else {
        codec.Stream = opj_stream_create_default_file_stream(fileName, OPJ_TRUE);
        if (!codec.Stream) return kContainerCannotOpen;
    }
    codec.Codec = opj_create_decompress(format);
    if (!codec.Codec) return kContainerBadData;
    codec.Silence();
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.Codec, &parameters)) return kContainerBadData;
    if (!opj_read_header(codec.Stream, codec.Codec, &codec.Image) || !codec.Image) return kContainerBadData;

    const opj_image_t& header = *codec.Image;
    if (header.numcomps == 0 || header.numcomps > kMaxComponents || header.x1 <= header.x0 ||
        header.y1 <= header.y0)
        return kContainerBadPixelFormat;
    const uint64_t width0 = header.x1 - header.x0, height0 = header.y1 - header.y0;
    const uint64_t headerPixels = width0 * height0;
    if (headerPixels > kMaxPixels || headerPixels * header.numcomps > kMaxSamples) return kContainerBadData;
    // No codestream holds that many samples in so few bytes: refused before a sample is allocated.
    if (headerPixels * header.numcomps > kFreeSamples + kSamplesPerByte * length) return kContainerBadData;
    // With a maximum size, the smallest resolution level still at least twice that size in both directions
    // is decoded instead of the full picture.
    if (maxWidth > 0 && maxHeight > 0) {
        int reduce = 0;
        while (reduce < 31 && (width0 >> (reduce + 1)) >= uint64_t(maxWidth) * 2 &&
               (height0 >> (reduce + 1)) >= uint64_t(maxHeight) * 2)
            ++reduce;
        while (reduce > 0 && !opj_set_decoded_resolution_factor(codec.Codec, static_cast<OPJ_UINT32>(reduce)))
            --reduce;
    }
    if (!opj_decode(codec.Codec, codec.Stream, codec.Image) || !opj_end_decompress(codec.Codec, codec.Stream))
        return kContainerBadData;

    const opj_image_t& image = *codec.Image;
    if (!SameGeometry(image)) return kContainerBadPixelFormat;
    const uint32_t width = image.comps[0].w, height = image.comps[0].h, count = image.numcomps;
    if (uint64_t{width} * height > kMaxPixels) return kContainerBadData;
    const size_t pixels = size_t{width} * height;
    auto* out = static_cast<uint8_t*>(std::malloc(pixels * count));
    if (!out) return kContainerBadData;
    // The container keeps colour as blue, green, red: the first three components go in reverse.
    for (uint32_t c = 0; c < count; ++c) {
        const uint32_t slot = count >= 3 && c < 3 ? 2 - c : c;
        const opj_image_comp_t& comp = image.comps[c];
        if (!comp.data) {
            std::free(out);
            return kContainerBadData;
        }
        for (size_t i = 0; i < pixels; ++i) out[i * count + slot] = To8Bits(comp.data[i], comp);
    }
    container->Width = static_cast<int32_t>(width);
    container->Height = static_cast<int32_t>(height);
    container->Format = static_cast<int32_t>(count);
    container->Data = out;
    return 0;
}

J2K_EXPORT int LibSaveImage(const char* fileName, const char* extension, TImageContainer* container)
{
    if (!fileName || !container || !container->Data || container->Width <= 0 || container->Height <= 0)
        return kContainerBadData;
    const OPJ_CODEC_FORMAT format = CodecOf(extension);
    if (format == OPJ_CODEC_UNKNOWN) return kContainerBadPixelFormat;
    const int components = container->Format & 15;
    if ((components != 1 && components != 3) || (container->Format & kContainerPlanar))
        return kContainerBadPixelFormat;
    const uint32_t width = static_cast<uint32_t>(container->Width),
                   height = static_cast<uint32_t>(container->Height);
    if (uint64_t{width} * height > kMaxPixels) return kContainerBadData;

    // A palette other than the grey levels is written as colour, so nothing is lost.
    const uint8_t* palette = container->Palette;
    bool grey = components == 1;
    if (grey && palette)
        for (int i = 0; i < 256 && grey; ++i)
            grey = palette[3 * i] == i && palette[3 * i + 1] == i && palette[3 * i + 2] == i;
    const uint32_t count = grey ? 1 : 3;

    opj_image_cmptparm_t parameters[3] = {};
    for (uint32_t c = 0; c < count; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = width;
        parameters[c].h = height;
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    TCodec codec;
    codec.Image = opj_image_create(count, parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!codec.Image) return kContainerBadData;
    codec.Image->x1 = width;
    codec.Image->y1 = height;
    const size_t pixels = size_t{width} * height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = container->Data + i * components;
        uint8_t rgb[3];
        if (components == 3) {
            rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
        } else if (palette) {
            rgb[0] = palette[3 * p[0] + 2], rgb[1] = palette[3 * p[0] + 1], rgb[2] = palette[3 * p[0]];
        } else {
            rgb[0] = rgb[1] = rgb[2] = p[0];
        }
        for (uint32_t c = 0; c < count; ++c) codec.Image->comps[c].data[i] = rgb[c];
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // Lossless: the reversible wavelet, one layer without a rate, the reversible colour transform.
    settings.irreversible = 0;
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    settings.tcp_mct = count == 3 ? 1 : 0;
    int resolutions = 1;
    while (resolutions < 6 && (std::min(width, height) >> resolutions) > 0) ++resolutions;
    settings.numresolution = resolutions;

    codec.Codec = opj_create_compress(format);
    if (!codec.Codec) return kContainerBadData;
    codec.Silence();
    if (!opj_setup_encoder(codec.Codec, &settings, codec.Image)) return kContainerBadData;
    codec.Stream = opj_stream_create_default_file_stream(fileName, OPJ_FALSE);
    if (!codec.Stream) return kContainerCannotOpen;
    if (!opj_start_compress(codec.Codec, codec.Image, codec.Stream) ||
        !opj_encode(codec.Codec, codec.Stream) || !opj_end_compress(codec.Codec, codec.Stream))
        return kContainerBadData;
    return 0;
}

J2K_EXPORT void LibFreeImage(TImageContainer* container)
{
    if (!container) return;
    std::free(container->Data);
    std::free(container->Palette);
    container->Data = nullptr;
    container->Palette = nullptr;
}

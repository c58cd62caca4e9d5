#include "imaging/dtpRasterPNG.h"

#include "imaging/PictureBands.h"

// libpng reports fatal errors through a callback that must not return; it jumps back to the setjmp of the
// operation in progress. Every function that holds a setjmp below calls only C code after it and keeps no
// object with a destructor alive across a call that may jump.
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ThreadPool.h"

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

    // Reads the header and asks libpng for 8-bit blue, green, red and alpha, whatever the file holds. Every
    // Factor() x Factor() block becomes one pixel when maxSize asks for less than half the picture both
    // ways; an interlaced picture so reduced comes as its seven passes apart, else as whole rows.
    bool ReadHeader(TPoint maxSize)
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
        FInterlaced = png_get_interlace_type(FPng, FInfo) != PNG_INTERLACE_NONE;
        if (maxSize.X > 0 && maxSize.Y > 0)
            FFactor =
                std::max<int64_t>(1, std::min(int64_t{FWidth} / maxSize.X, int64_t{FHeight} / maxSize.Y));
        if (!FInterlaced || FFactor == 1) png_set_interlace_handling(FPng);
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

    // Reads the next row (of the present pass when the passes come apart) into row, and hands it to take.
    template <class Take>
    bool ReadRows(uint32_t count, png_bytep row, Take take)
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        for (uint32_t i = 0; i < count; ++i) {
            png_read_row(FPng, row, nullptr);
            take(i);
        }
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
    bool Interlaced() const { return FInterlaced; }
    int64_t Factor() const { return FFactor; }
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
    bool FInterlaced = false;
    int64_t FFactor = 1;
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

    bool Encode(const TBitmap32& bitmap, png_bytepp rows, bool interlaced, uint32_t dotsPerMetre)
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        png_set_IHDR(FPng, FInfo, static_cast<png_uint_32>(bitmap.Width()),
                     static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (dotsPerMetre > 0) png_set_pHYs(FPng, FInfo, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
        png_set_compression_level(FPng, 9);
        png_write_info(FPng, FInfo);
        png_set_bgr(FPng);
        png_write_image(FPng, rows);
        png_write_end(FPng, nullptr);
        return true;
    }

    // An interlaced file of the picture's rows, through libpng as Encode writes it: each of the seven passes
    // takes every row in turn and uses only its own. The rows come back from a spool, and what libpng wrote
    // goes on to the stream after each row, so neither the picture nor the file is held whole.
    bool EncodeInterlaced(TPictureSpool& spool, TStream& stream, uint32_t dotsPerMetre, bool opaque)
    {
        constexpr int kPassStart[7] = {0, 0, 4, 0, 2, 0, 1}, kPassStep[7] = {8, 8, 8, 4, 4, 2, 2};
        const std::vector<TColor32> unused(static_cast<size_t>(spool.Width()));
        const int height = spool.Height();
        for (int pass = 0, y = 0;;) {
            // Rows are fetched between libpng's calls: a failing read raises here, never across libpng.
            const bool own = y % kPassStep[pass] == kPassStart[pass];
            const TColor32* row = own ? spool.Row(y) : unused.data();
            if (!WriteRow(row, pass == 0 && y == 0, spool.Width(), height, dotsPerMetre, opaque))
                return false;
            if (FState.Output->size() >= kOutputBytes || (pass == 6 && y == height - 1)) {
                stream.WriteBuffer(*FState.Output);
                FState.Output->clear();
            }
            if (++y == height) {
                y = 0;
                if (++pass == 7) break;
            }
        }
        if (!Finish()) return false;
        stream.WriteBuffer(*FState.Output);
        FState.Output->clear();
        return true;
    }

    const char* Message() const { return FState.Message; }

private:
    static constexpr size_t kOutputBytes = size_t{1} << 20;

    // An opaque picture goes without its alpha channel: libpng drops the fourth byte of each pixel.
    bool WriteRow(const TColor32* row, bool first, int width, int height, uint32_t dotsPerMetre, bool opaque)
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        if (first) {
            png_set_IHDR(FPng, FInfo, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            if (dotsPerMetre > 0) png_set_pHYs(FPng, FInfo, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
            png_set_compression_level(FPng, 9);
            png_write_info(FPng, FInfo);
            png_set_bgr(FPng);
            if (opaque) png_set_filler(FPng, 0, PNG_FILLER_AFTER);
            png_set_interlace_handling(FPng);
        }
        png_write_row(FPng, reinterpret_cast<png_const_bytep>(row));
        return true;
    }

    bool Finish()
    {
        if (setjmp(png_jmpbuf(FPng))) return false;
        png_write_end(FPng, nullptr);
        return true;
    }

    TPngState FState;
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

// ---- the writer of plain (not interlaced) files ----
//
// A picture whose every pixel is opaque is written as RGB, without the alpha channel: it reads back as the
// same opaque pixels in every reader, and a quarter fewer bytes are filtered and deflated. Any transparency
// keeps the alpha channel (RGBA).
//
// The rows are cut into bands that are filtered and deflated apart on the thread pool. Drawn artwork (flat
// fills, text, the same shape many times) deflates smallest unfiltered: the matcher finds its repeats byte
// for byte, while a filter chosen row by row differs between rows that hold the same shape and hides them (a
// page of 20 shapes came out 7 % smaller so). Photographs and soft shading need prediction instead. So a row
// goes unfiltered when fewer than a quarter of its pixels differ from their left neighbours (and it fits the
// deflate window); otherwise it takes the filter whose output has the smallest sum of magnitudes (libpng's
// own choice).
//
// libdeflate deflates each band at level 9, the highest of its levels that search as zlib's do (its 10 to
// 12 parse optimally at many times the cost), as zlib's own 9 is the highest of zlib's. A band's stream
// ends with a final block; for every band but the last, that block's final bit is cleared and an empty
// stored block brings the stream to a byte boundary, so the bands laid end to end are one deflate stream. The
// zlib header goes in front and the Adler-32 of the whole, combined from the bands' own, behind it; each band
// is one IDAT chunk. Band sizes depend on the picture alone, so the file is the same on one core or eight.

constexpr int kPngLevel = 9;
constexpr size_t kBandBytes = size_t{1} << 19;  // filtered bytes of RGBA rows per band
constexpr size_t kWindow = 32768;               // how far back deflate matches reach
// Zero bytes kept before each converted row (the pixel left of the first, to the filters) and after it (room
// for the converters' whole-word stores).
constexpr size_t kLead = 16, kTail = 16;

inline uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The magnitude PNG encoders sum to judge a filter: the byte read as signed.
inline uint32_t Cost(uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

#if defined(__SSE2__)
// The Paeth predictions of eight bytes held in 16-bit lanes, chosen as the scalar form chooses.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c)
{
    const auto magnitude = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    const __m128i pa = magnitude(_mm_sub_epi16(b, c));
    const __m128i pb = magnitude(_mm_sub_epi16(a, c));
    const __m128i pc = magnitude(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

// The byte magnitudes of v summed into the two 64-bit lanes.
inline __m128i Magnitudes(__m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}
#endif

// Hands the outputs of the five filters (None, Sub, Up, Average, Paeth) for a row under prior to vectors,
// sixteen bytes at a time with their offset, and the bytes left over to each, one at a time. Pixels are
// pixel bytes long (3 or 4); both rows have at least that many zero bytes before them, the pixel left of the
// first. Every filter predicts from the unfiltered bytes, so sixteen bytes are worked out at once whatever
// the pixel's length.
template <class Vectors, class Each>
void EachResidual(const uint8_t* row, const uint8_t* prior, size_t bytes, size_t pixel, Vectors vectors,
                  Each each)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const auto load = [](const uint8_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const __m128i x = load(row + i), a = load(row + i - pixel), b = load(prior + i),
                      c = load(prior + i - pixel);
        // The mean rounded down: _mm_avg_epu8 rounds up when a + b is odd.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
        const __m128i paeth = _mm_packus_epi16(
            Paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero)),
            Paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero)));
        const __m128i r[5] = {x, _mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, mean),
                              _mm_sub_epi8(x, paeth)};
        vectors(i, r);
    }
#else
    (void)vectors;
#endif
    for (; i < bytes; ++i) {
        const int x = row[i], a = row[i - pixel], b = prior[i], c = prior[i - pixel];
        const uint8_t r[5] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x - a),
                              static_cast<uint8_t>(x - b), static_cast<uint8_t>(x - ((a + b) >> 1)),
                              static_cast<uint8_t>(x - Paeth(a, b, c))};
        each(i, r);
    }
}

// Writes one filtered row (filter byte first) of a row under its predecessor (prior; zeros for the first
// row): the filter whose output has the smallest sum of magnitudes. Both rows are bytes long and have a
// pixel of zero bytes before them. The outputs are made twice, to judge and to write, rather than held: a
// row may be as long as a picture may be large.
void FilterRow(const uint8_t* row, const uint8_t* prior, size_t bytes, size_t pixel, uint8_t* out)
{
    uint64_t cost[5] = {0, 0, 0, 0, 0};
#if defined(__SSE2__)
    __m128i sums[5] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                       _mm_setzero_si128()};
    const auto judge = [&](size_t, const __m128i* r) {
        for (int f = 0; f < 5; ++f) sums[f] = _mm_add_epi64(sums[f], Magnitudes(r[f]));
    };
#else
    const auto judge = [](size_t, const void*) {};
#endif
    EachResidual(row, prior, bytes, pixel, judge, [&](size_t, const uint8_t* r) {
        for (int f = 0; f < 5; ++f) cost[f] += Cost(r[f]);
    });
#if defined(__SSE2__)
    for (int f = 0; f < 5; ++f) {
        uint64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums[f]);
        cost[f] += lanes[0] + lanes[1];
    }
#endif
    const int filter = static_cast<int>(std::min_element(cost, cost + 5) - cost);
    out[0] = static_cast<uint8_t>(filter);
    uint8_t* o = out + 1;
#if defined(__SSE2__)
    const auto write = [&](size_t i, const __m128i* r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), r[filter]);
    };
#else
    const auto write = [](size_t, const void*) {};
#endif
    EachResidual(row, prior, bytes, pixel, write, [&](size_t i, const uint8_t* r) { o[i] = r[filter]; });
}

// One row of the picture as the file orders its bytes: red, green, blue, alpha.
void RgbaRow(const TColor32* source, int width, uint8_t* out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i alphaGreen = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    for (; x + 4 <= width; x += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i red = _mm_and_si128(_mm_srli_epi32(c, 16), low);
        const __m128i blue = _mm_slli_epi32(_mm_and_si128(c, low), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * static_cast<size_t>(x)),
                         _mm_or_si128(_mm_and_si128(c, alphaGreen), _mm_or_si128(red, blue)));
    }
#endif
    for (; x < width; ++x) {
        const uint32_t c = source[x];
        const uint32_t rgba = (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
        std::memcpy(out + 4 * static_cast<size_t>(x), &rgba, 4);
    }
}

// One row of an opaque picture as the file orders its bytes: red, green, blue. Each pixel is stored as a
// whole word whose last byte the next pixel overwrites, so out has a byte to spare after the row.
void RgbRow(const TColor32* source, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x, out += 3) {
        const uint32_t rgb = __builtin_bswap32(source[x]) >> 8;  // A R G B in the word: R G B 0 in memory
        std::memcpy(out, &rgb, 4);
    }
}

// Whether every pixel of rows [first, last) is opaque.
bool OpaqueRows(const TBandRows& bitmap, int width, int first, int last)
{
    for (int y = first; y < last; ++y) {
        const TColor32* row = bitmap.Row(y);
        uint32_t all = 0xFFFFFFFFu;
        int x = 0;
#if defined(__SSE2__)
        __m128i lanes = _mm_set1_epi32(-1);
        for (; x + 4 <= width; x += 4)
            lanes = _mm_and_si128(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
        uint32_t words[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), lanes);
        all = words[0] & words[1] & words[2] & words[3];
#endif
        for (; x < width; ++x) all &= row[x];
        if ((all >> 24) != 0xFFu) return false;
    }
    return true;
}

// Whether a row is drawn artwork rather than shading: fewer than a quarter of its pixels differ from the
// pixel to their left. Unfiltered rows must find the row above within the 32 KB deflate window, and near the
// window's end the matcher no longer reaches it past the many nearer candidates (rows of 9,000 pixels, 27 KB
// as RGB, came out a third larger unfiltered than filtered): rows longer than 8,191 pixels are always
// filtered, whether written as RGB or RGBA.
bool FlatRow(const TColor32* row, int width)
{
    if (static_cast<size_t>(width) * 4 + 1 > kWindow) return false;
    uint64_t changes = 0;
    int x = 1;
#if defined(__SSE2__)
    // Each lane counts down once for every pixel equal to its left neighbour.
    __m128i same = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4)
        same = _mm_add_epi32(same,
                             _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1))));
    int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), same);
    changes += static_cast<uint64_t>(x - 1) +
               static_cast<uint64_t>(int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3]);
#endif
    for (; x < width; ++x) changes += row[x] != row[x - 1];
    return changes * 4 < static_cast<uint64_t>(width);
}

// Rows [first, last) filtered into out ((width x pixel + 1) x rows bytes), each row under above (the row
// before first; nullptr for the picture's first row) or its predecessor. The choice is made row by row: a
// page of flat shapes with soft shadows and gradients between them has both kinds of row in every band, and
// each deflates smallest its own way.
void FilterRows(const TBandRows& bitmap, const TColor32* above, int width, size_t pixel, int first, int last,
                uint8_t* out)
{
    const size_t bytes = static_cast<size_t>(width) * pixel;
    const auto convert = pixel == 3 ? RgbRow : RgbaRow;
    std::vector<uint8_t> rows[2] = {std::vector<uint8_t>(kLead + bytes + kTail, 0),
                                    std::vector<uint8_t>(kLead + bytes + kTail, 0)};
    if (above) convert(above, width, rows[0].data() + kLead);
    for (int y = first; y < last; ++y, out += bytes + 1) {
        const uint8_t* prior = rows[(y - first) & 1].data() + kLead;
        uint8_t* row = rows[(y - first + 1) & 1].data() + kLead;
        convert(bitmap.Row(y), width, row);
        if (FlatRow(bitmap.Row(y), width)) {
            out[0] = 0;
            std::memcpy(out + 1, row, bytes);
        } else {
            FilterRow(row, prior, bytes, pixel, out);
        }
    }
}

// A band of rows deflated, laid out as the data of its IDAT chunk: the zlib header before the first band's
// stream and the Adler-32 of the whole after the last one's are added in place.
struct TPngBand {
    static constexpr size_t kBefore = 2;  // the zlib header's room

    int First = 0, Last = 0;  // rows
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Begin = kBefore, End = kBefore;  // the chunk's data
    uLong Adler = 1;
    uLong Length = 0;  // filtered bytes
    bool Failed = false;
};

// Reads the blocks of a raw deflate stream without making its output, to find where its last block begins:
// the work goes with the compressed length, not with the bytes it inflates to (a page of flat artwork
// inflates to thirty times its deflated size). Only what the format allows is taken; anything else fails.
class TDeflateBlocks {
public:
    TDeflateBlocks(const uint8_t* data, size_t length) : FData(data), FLength(length) {}

    // Walks every block. True when the stream is whole and ends with its last block in its last byte, which
    // has unused bits left; header is the bit where that last block begins, inflated the bytes it makes.
    bool Walk(size_t& header, int& unused, uint64_t& inflated)
    {
        inflated = 0;
        for (bool last = false; !last;) {
            header = FBit;
            last = Take(1) != 0;
            const uint32_t type = Take(2);
            if (type == 0) {
                FBit = (FBit + 7) & ~size_t{7};
                const uint32_t length = Take(16), check = Take(16);
                if (length != (~check & 0xFFFFu)) return false;
                FBit += 8 * size_t{length};
                inflated += length;
            } else if (type == 3 || !(type == 1 ? FixedCodes() : DynamicCodes()) || !Symbols(inflated)) {
                return false;
            }
            if (FBit > 8 * FLength) return false;
        }
        if (8 * FLength - FBit >= 8) return false;
        unused = static_cast<int>(8 * FLength - FBit);
        return true;
    }

private:
    static constexpr int kLongest = 15;  // the longest code

    // The next 56 bits at least, zeros past the end.
    uint64_t Peek() const
    {
        const size_t byte = FBit >> 3;
        uint64_t v = 0;
        if (byte + 8 <= FLength)
            std::memcpy(&v, FData + byte, 8);
        else
            for (size_t i = byte; i < FLength; ++i) v |= uint64_t{FData[i]} << (8 * (i - byte));
        return v >> (FBit & 7);
    }

    uint32_t Take(int bits)
    {
        const uint32_t v = static_cast<uint32_t>(Peek() & ((uint64_t{1} << bits) - 1));
        FBit += static_cast<size_t>(bits);
        return v;
    }

    // A code's decoding table, indexed by as many of the next bits as its longest code takes.
    struct TCode {
        std::vector<uint16_t> Entries;
        uint32_t Mask = 0;
    };

    // Fills table with each symbol and its code's length (symbol x 16 + length) of the canonical code of
    // these lengths; unused entries stay 0. False when the lengths over-fill it.
    static bool Build(const uint8_t* lengths, int count, TCode& table)
    {
        int counts[kLongest + 1] = {};
        int longest = 1;
        for (int s = 0; s < count; ++s) {
            if (lengths[s] > kLongest) return false;
            ++counts[lengths[s]];
            longest = std::max<int>(longest, lengths[s]);
        }
        counts[0] = 0;
        table.Entries.assign(size_t{1} << longest, 0);
        table.Mask = (1u << longest) - 1;
        uint32_t next[kLongest + 1] = {};
        for (int bits = 1, code = 0; bits <= kLongest; ++bits) {
            code = (code + counts[bits - 1]) << 1;
            next[bits] = static_cast<uint32_t>(code);
        }
        for (int s = 0; s < count; ++s) {
            const int bits = lengths[s];
            if (!bits) continue;
            const uint32_t code = next[bits]++;
            if (code >= (1u << bits)) return false;
            uint32_t reversed = 0;
            for (int i = 0; i < bits; ++i) reversed |= (code >> i & 1u) << (bits - 1 - i);
            for (uint32_t fill = reversed; fill <= table.Mask; fill += 1u << bits)
                table.Entries[fill] = static_cast<uint16_t>(s << 4 | bits);
        }
        return true;
    }

    int Decode(const TCode& table)
    {
        const uint16_t entry = table.Entries[Peek() & table.Mask];
        if (!(entry & 15)) return -1;
        FBit += entry & 15u;
        return entry >> 4;
    }

    bool FixedCodes()
    {
        uint8_t lengths[288 + 32];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        std::fill(lengths + 288, lengths + 320, 5);
        return Build(lengths, 288, FLiterals) && Build(lengths + 288, 32, FDistances);
    }

    bool DynamicCodes()
    {
        static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
        const int literals = static_cast<int>(Take(5)) + 257, distances = static_cast<int>(Take(5)) + 1;
        const int lengthCodes = static_cast<int>(Take(4)) + 4;
        uint8_t codeLengths[19] = {};
        for (int i = 0; i < lengthCodes; ++i) codeLengths[kOrder[i]] = static_cast<uint8_t>(Take(3));
        TCode table;
        if (literals > 286 || distances > 30 || !Build(codeLengths, 19, table)) return false;
        uint8_t lengths[286 + 30] = {};
        for (int i = 0; i < literals + distances;) {
            const int symbol = Decode(table);
            int repeat = 1, value = symbol;
            if (symbol < 0) return false;
            if (symbol == 16) {
                if (i == 0) return false;
                value = lengths[i - 1], repeat = 3 + static_cast<int>(Take(2));
            } else if (symbol == 17) {
                value = 0, repeat = 3 + static_cast<int>(Take(3));
            } else if (symbol == 18) {
                value = 0, repeat = 11 + static_cast<int>(Take(7));
            }
            if (i + repeat > literals + distances || FBit > 8 * FLength) return false;
            std::fill(lengths + i, lengths + i + repeat, static_cast<uint8_t>(value));
            i += repeat;
        }
        return lengths[256] && Build(lengths, literals, FLiterals) &&
               Build(lengths + literals, distances, FDistances);
    }

    // The symbols of a block up to its end.
    bool Symbols(uint64_t& inflated)
    {
        static constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (;;) {
            const int symbol = Decode(FLiterals);
            if (symbol < 0 || symbol > 285) return false;
            if (symbol < 256) {
                ++inflated;
                continue;
            }
            if (symbol == 256) return true;
            const int code = symbol - 257;
            inflated += kLengthBase[code] + Take(kLengthExtra[code]);
            const int distance = Decode(FDistances);
            if (distance < 0 || distance > 29) return false;
            FBit += distance < 4 ? 0 : static_cast<size_t>(distance / 2 - 1);
            if (FBit > 8 * FLength) return false;
        }
    }

    const uint8_t* FData;
    size_t FLength;
    size_t FBit = 0;
    TCode FLiterals, FDistances;
};

// Makes the complete raw deflate stream in the first `length` bytes of stream continuable: clears the final
// bit of its last block and appends an empty stored block (three zero header bits, zero bits to the byte
// boundary, then length 0 and its complement), leaving the stream in the first `length` bytes, which it
// updates. Returns false when the stream does not inflate to `inflated` bytes ending with its last block
// exactly at `length`.
bool ContinueDeflate(uint8_t* stream, size_t& length, uLong inflated)
{
    size_t header = 0;
    int unused = 0;
    uint64_t made = 0;
    if (!TDeflateBlocks(stream, length).Walk(header, unused, made) || made != inflated) return false;
    stream[header / 8] &= static_cast<uint8_t>(~(1u << (header % 8)));
    stream[length - 1] &= static_cast<uint8_t>((1u << (8 - unused)) - 1);
    if (unused < 3) stream[length++] = 0;
    for (const uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) stream[length++] = b;
    return true;
}

struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// What one thread needs to deflate bands of up to a given length: the compressor (about 660 KB at level 9)
// and buffers for a band filtered and deflated, made once for all the bands the thread takes. The buffers are
// left uninitialised: clearing them cost as much as filtering them. Each band keeps only its deflated bytes.
class TBandDeflater {
public:
    explicit TBandDeflater(size_t longest)
        : FCompressor(libdeflate_alloc_compressor(kPngLevel)),
          FFiltered(new (std::nothrow) uint8_t[longest]),
          // Room for the empty stored block that lets the next band follow.
          FRoom(FCompressor ? libdeflate_deflate_compress_bound(FCompressor.get(), longest) + 8 : 0),
          FDeflated(new (std::nothrow) uint8_t[FRoom])
    {
    }

    void Deflate(const TBandRows& bitmap, const TColor32* above, int width, size_t pixel, TPngBand& band,
                 bool last)
    {
        if (!FCompressor || !FFiltered || !FDeflated) {
            band.Failed = true;
            return;
        }
        const size_t length =
            (static_cast<size_t>(width) * pixel + 1) * static_cast<size_t>(band.Last - band.First);
        FilterRows(bitmap, above, width, pixel, band.First, band.Last, FFiltered.get());
        band.Adler = libdeflate_adler32(1, FFiltered.get(), length);
        band.Length = static_cast<uLong>(length);
        size_t size =
            libdeflate_deflate_compress(FCompressor.get(), FFiltered.get(), length, FDeflated.get(), FRoom);
        band.Failed = size == 0 || (!last && !ContinueDeflate(FDeflated.get(), size, band.Length));
        if (band.Failed) return;
        // The zlib header before, the Adler-32 after.
        band.Bytes.reset(new (std::nothrow) uint8_t[TPngBand::kBefore + size + 4]);
        band.Failed = !band.Bytes;
        if (band.Failed) return;
        std::memcpy(band.Bytes.get() + TPngBand::kBefore, FDeflated.get(), size);
        band.End = TPngBand::kBefore + size;
    }

private:
    std::unique_ptr<libdeflate_compressor, TCompressorFree> FCompressor;
    std::unique_ptr<uint8_t[]> FFiltered;
    size_t FRoom;
    std::unique_ptr<uint8_t[]> FDeflated;
};

void PutBigEndian(uint8_t* out, uint32_t v)
{
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i) out[i] = static_cast<uint8_t>(v >> shift);
}

// Writes a chunk of the data at data, length bytes long, straight from where it is.
void WriteChunk(TStream& stream, const char* type, const uint8_t* data, size_t length)
{
    uint8_t head[8], crc[4];
    PutBigEndian(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    const uint32_t typeCrc = libdeflate_crc32(0, head + 4, 4);  // a null buffer would restart the CRC
    PutBigEndian(crc, length ? libdeflate_crc32(typeCrc, data, length) : typeCrc);
    stream.WriteBuffer(head, sizeof head);
    if (length) stream.WriteBuffer(data, length);
    stream.WriteBuffer(crc, sizeof crc);
}

enum class TPlainWrite { Written, NeedsAlpha, OutOfMemory };

// Writes the file into stream band by band; each deflated band goes out as an IDAT chunk as soon as its
// picture band is done. With pixel 3 the picture is taken to be opaque: the first band decides that when it
// has transparency, and a later band with transparency ends the writing with NeedsAlpha.
TPlainWrite WritePlainPng(TPictureBands& bands, TStream& stream, uint32_t dotsPerMetre, size_t pixel)
{
    const int width = bands.Width(), height = bands.Height();
    // Bands hold as many rows as RGBA rows fill, whichever way the picture is written, so the bands are the
    // same when an opaque start turns out to have transparency after all.
    const int bandRows =
        static_cast<int>(std::max<size_t>(1, kBandBytes / (static_cast<size_t>(width) * 4 + 1)));
    // Each picture band holds whole deflate bands.
    bands.FitBandRows(bandRows);
    // The last row of the picture band before, which the first row's filter may predict from.
    std::vector<TColor32> above;

    uLong adler = 1;
    for (int b = 0; b < bands.BandCount(); ++b) {
        const TBandRows rows = bands.Band(b);
        const int top = bands.BandTop(b), bottom = bands.BandBottom(b);
        if (pixel == 3 && !OpaqueRows(rows, width, top, bottom)) {
            if (b > 0) return TPlainWrite::NeedsAlpha;
            pixel = 4;
        }
        if (b == 0) {
            static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            stream.WriteBuffer(signature, sizeof signature);
            // 8 bits, RGB or RGBA, deflate, adaptive filters, not interlaced
            uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, static_cast<uint8_t>(pixel == 3 ? 2 : 6),
                                  0, 0, 0};
            PutBigEndian(header, static_cast<uint32_t>(width));
            PutBigEndian(header + 4, static_cast<uint32_t>(height));
            WriteChunk(stream, "IHDR", header, sizeof header);
            if (dotsPerMetre > 0) {
                uint8_t physical[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1};  // the unit is the metre
                PutBigEndian(physical, dotsPerMetre);
                PutBigEndian(physical + 4, dotsPerMetre);
                WriteChunk(stream, "pHYs", physical, sizeof physical);
            }
        }
        std::vector<TPngBand> deflated(static_cast<size_t>((bottom - top + bandRows - 1) / bandRows));
        for (size_t i = 0; i < deflated.size(); ++i) {
            deflated[i].First = top + static_cast<int>(i) * bandRows;
            deflated[i].Last = std::min(bottom, deflated[i].First + bandRows);
        }
        // Each thread takes the next band left until none is, so a thread slowed by other work holds up the
        // rest by one band at most.
        std::atomic<size_t> next{0};
        const size_t threads = std::min<size_t>(SharedThreadPool().ThreadCount(), deflated.size());
        const size_t longest = (static_cast<size_t>(width) * pixel + 1) * static_cast<size_t>(bandRows);
        SharedThreadPool().ParallelFor(
            threads,
            [&](size_t, size_t) {
                TBandDeflater deflater(longest);
                for (size_t i = next++; i < deflated.size(); i = next++) {
                    TPngBand& band = deflated[i];
                    const TColor32* prior = band.First == 0     ? nullptr
                                            : band.First == top ? above.data()
                                                                : rows.Row(band.First - 1);
                    deflater.Deflate(rows, prior, width, pixel, band, band.Last == height);
                }
            },
            threads);
        for (TPngBand& band : deflated) {
            if (band.Failed) return TPlainWrite::OutOfMemory;
            uint8_t* bytes = band.Bytes.get();
            if (band.First == 0) {
                // The zlib header: deflate with a 32 KB window, the level's class, and the check bits.
                const uint8_t cmf = 0x78;
                uint8_t flg = (kPngLevel >= 7 ? 3 : kPngLevel == 6 ? 2 : kPngLevel >= 2 ? 1 : 0) << 6;
                flg = static_cast<uint8_t>(flg + 31 - (cmf * 256 + flg) % 31);
                bytes[0] = cmf;
                bytes[1] = flg;
                band.Begin = 0;
            }
            adler = adler32_combine(adler, band.Adler, static_cast<z_off_t>(band.Length));
            if (band.Last == height) {
                PutBigEndian(bytes + band.End, static_cast<uint32_t>(adler));
                band.End += 4;
            }
            WriteChunk(stream, "IDAT", bytes + band.Begin, band.End - band.Begin);
            band.Bytes.reset();
        }
        above.assign(rows.Row(bottom - 1), rows.Row(bottom - 1) + width);
    }
    WriteChunk(stream, "IEND", nullptr, 0);
    return TPlainWrite::Written;
}

// Writes the file into stream; an opaque picture as RGB. A picture whose transparency shows only after its
// first band is written again from its first band, as RGBA. Returns false when memory runs out.
bool EncodePlainPng(TPictureBands& bands, TStream& stream, uint32_t dotsPerMetre)
{
    const int64_t start = stream.Position();
    TPlainWrite written = WritePlainPng(bands, stream, dotsPerMetre, 3);
    if (written == TPlainWrite::NeedsAlpha) {
        stream.SetPosition(start);
        written = WritePlainPng(bands, stream, dotsPerMetre, 4);
        if (stream.Size() > stream.Position()) stream.SetSize(stream.Position());
    }
    return written == TPlainWrite::Written;
}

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

// One row of every f x f block, averaged over its f columns weighted by alpha, as one pixel of target.
void ReduceRow(const TColor32* source, int64_t width, int64_t f, TColor32* target)
{
    for (int64_t x0 = 0, out = 0; x0 < width; x0 += f, ++out) {
        const int64_t n = std::min(f, width - x0);
        uint64_t a = 0, r = 0, g = 0, b = 0;
        for (int64_t x = x0; x < x0 + n; ++x) {
            const TColor32 c = source[x];
            const uint32_t alpha = c >> 24;
            a += alpha, r += (c >> 16 & 0xFF) * alpha, g += (c >> 8 & 0xFF) * alpha, b += (c & 0xFF) * alpha;
        }
        if (!a) {
            target[out] = 0;
            continue;
        }
        const auto mean = [a](uint64_t v) { return static_cast<TColor32>((v + a / 2) / a); };
        target[out] = static_cast<TColor32>((a + uint64_t(n) / 2) / uint64_t(n)) << 24 | mean(r) << 16 |
                      mean(g) << 8 | mean(b);
    }
}

// Decodes a picture f times larger than asked for row by row into bitmap, which is (width / f) x
// (height / f) rounded up: the first row of every block of f rows is kept. Of an interlaced picture the
// seventh pass is read apart from the others: it holds every odd row whole, and each block keeps its first
// odd row.
bool DecodeReduced(TPngDecoder& decoder, int64_t f, TBitmap32& bitmap)
{
    const int64_t width = decoder.Width(), height = decoder.Height();
    bitmap.SetSize(static_cast<int>((width + f - 1) / f), static_cast<int>((height + f - 1) / f));
    std::vector<TColor32> row(static_cast<size_t>(width));
    auto* bytes = reinterpret_cast<png_bytep>(row.data());
    if (!decoder.Interlaced())
        return decoder.ReadRows(static_cast<uint32_t>(height), bytes, [&](uint32_t y) {
            if (y % f == 0) ReduceRow(row.data(), width, f, bitmap.ScanLine(static_cast<int>(y / f)));
        });
    for (int pass = 0; pass < 6; ++pass) {
        const uint32_t rows = PNG_PASS_COLS(width, pass) ? PNG_PASS_ROWS(height, pass) : 0;
        if (!decoder.ReadRows(rows, bytes, [](uint32_t) {})) return false;
    }
    int written = -1;
    const bool read = decoder.ReadRows(PNG_PASS_ROWS(height, 6), bytes, [&](uint32_t i) {
        const int64_t y = 2 * int64_t{i} + 1;
        if (y != ((y / f * f) | 1)) return;
        written = static_cast<int>(y / f);
        ReduceRow(row.data(), width, f, bitmap.ScanLine(written));
    });
    // A last block of one (even) row has no odd row of its own: it repeats the block above.
    if (read && written >= 0 && written + 1 < bitmap.Height())
        std::memcpy(bitmap.ScanLine(written + 1), bitmap.ScanLine(written), size_t(bitmap.Width()) * 4);
    return read;
}

// Decodes into bitmap, reduced by a whole factor when maxSize asks for less than half the picture both ways;
// returns whether the file carries transparency (an alpha channel or tRNS).
bool DecodePng(std::span<const uint8_t> bytes, TBitmap32& bitmap, size_t* consumed, int32_t* width,
               int32_t* height, TPoint maxSize = {0, 0})
{
    const std::span<const uint8_t> chunks = WholeChunks(bytes);
    TPngDecoder decoder(chunks);
    if (!decoder.ReadHeader(maxSize)) throw ERasterError(decoder.Message());
    if (uint64_t{decoder.Width()} * decoder.Height() > TBitmap32::kMaxPixels)
        throw ERasterError("PNG image is too large");
    if (ImageDataBytes(chunks) * kMaxInflateRatio < decoder.PixelBytes())
        throw ERasterError("PNG file is truncated");
    *width = static_cast<int32_t>(decoder.Width());
    *height = static_cast<int32_t>(decoder.Height());
    if (decoder.Factor() > 1) {
        if (!DecodeReduced(decoder, decoder.Factor(), bitmap)) throw ERasterError(decoder.Message());
        decoder.ReadEnd();
        if (consumed) *consumed = decoder.Consumed();
        return decoder.HasAlpha();
    }
    bitmap.SetSize(*width, *height);
    std::vector<png_bytep> rows = RowPointers(bitmap);
    if (!decoder.ReadImage(rows.data())) throw ERasterError(decoder.Message());
    decoder.ReadEnd();
    if (consumed) *consumed = decoder.Consumed();
    return decoder.HasAlpha();
}

}  // namespace

void TdtpPngFormat::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex)
{
    if (pageIndex > 0) throw ERasterError("Requested non-existing page");
    const int64_t start = stream.Position();
    const std::vector<uint8_t> bytes = stream.ReadRemaining();
    size_t consumed = 0;
    DecodePng(bytes, bitmap, &consumed, &Width, &Height, maxSize);
    stream.SetPosition(start + static_cast<int64_t>(consumed));
}

void TdtpPngFormat::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    if (!bitmap.Empty()) {
        TPictureBands bands(bitmap);
        SaveBandsToStream(stream, bands);
        return;
    }
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows = RowPointers(bitmap);
    TPngEncoder encoder(bytes);
    if (!encoder.Encode(bitmap, rows.data(), Interlaced, DotsPerMetre(Dpi)))
        throw ERasterError(encoder.Message());
    stream.WriteBuffer(bytes);
}

void TdtpPngFormat::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    if (bands.Width() < 1 || bands.Height() < 1) throw ERasterError("Cannot save the picture band by band");
    if (Interlaced) {
        // The passes take the rows out of order, so a picture of several bands is kept aside first; each band
        // is looked at for transparency as it goes by.
        bool opaque = true;
        TPictureSpool spool(bands, [&](const TBandRows& rows, int top, int bottom) {
            opaque = opaque && OpaqueRows(rows, bands.Width(), top, bottom);
        });
        std::vector<uint8_t> bytes;
        TPngEncoder encoder(bytes);
        if (!encoder.EncodeInterlaced(spool, stream, DotsPerMetre(Dpi), opaque))
            throw ERasterError(encoder.Message());
        return;
    }
    if (!EncodePlainPng(bands, stream, DotsPerMetre(Dpi))) throw ERasterError("Out of memory");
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

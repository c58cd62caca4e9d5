#include "imaging/dtpRasterGIF.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "imaging/PictureBands.h"

namespace {

// ---- Reading ----

struct TGifInput {
    std::span<const uint8_t> Bytes;
    size_t Position = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* input = static_cast<TGifInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), input->Bytes.size() - input->Position);
    if (n) std::memcpy(buffer, input->Bytes.data() + input->Position, n);
    input->Position += n;
    return static_cast<int>(n);
}

struct TGifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using TGifReader = std::unique_ptr<GifFileType, TGifCloser>;

[[noreturn]] void RaiseGifError(int code)
{
    const char* text = GifErrorString(code);
    throw ERasterError(text ? text : "GIF file is corrupt");
}

void Check(GifFileType* gif, int result)
{
    if (result == GIF_ERROR) RaiseGifError(gif->Error);
}

// Rows of an interlaced frame arrive in four passes: every eighth row from 0, every eighth from 4, every
// fourth from 2, every second from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr std::array<std::pair<int, int>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : kPasses)
        for (int y = start; y < height; y += step) order.push_back(y);
    return order;
}

// ---- Writing: a palette of at most maxColors for the visible pixels ----
//
// The picture is read twice or three times (its statistics, then the dithering's choice of indexes, then the
// file), so a picture of several bands is kept aside in a TPictureSpool and its rows read back from there.

// What the first reading learns: whether any pixel is transparent, the visible colours in the order they
// first appear (as long as there are few), and the histogram the median cut splits.
struct TBin {
    int Key = 0;
    uint64_t Count = 0, R = 0, G = 0, B = 0;
};

int Channel(TColor32 c, int shift)
{
    return static_cast<int>(c >> shift & 0xFF);
}

class TGifStatistics {
public:
    explicit TGifStatistics(uint8_t alphaThreshold) : FThreshold(alphaThreshold), FBins(32768)
    {
        for (int k = 0; k < 32768; ++k) FBins[static_cast<size_t>(k)].Key = k;
    }

    void Add(const TColor32* row, int width)
    {
        for (int x = 0; x < width; ++x) {
            const TColor32 c = row[x];
            if ((c >> 24) < FThreshold) {
                AnyTransparent = true;
                continue;
            }
            const TColor32 rgb = c & 0xFFFFFF;
            // One more than a palette holds is enough to know the colours do not fit. Drawn pages hold long
            // runs of one colour, which the last colour seen answers without a look-up.
            if (rgb != FLast && Colors.size() <= 256 && FKnown.find(rgb) == FKnown.end()) {
                FKnown.emplace(rgb, static_cast<uint8_t>(Colors.size()));
                Colors.push_back(rgb);
            }
            FLast = rgb;
            TBin& bin = FBins[(c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F)];
            ++bin.Count;
            bin.R += static_cast<uint64_t>(Channel(c, 16));
            bin.G += static_cast<uint64_t>(Channel(c, 8));
            bin.B += static_cast<uint64_t>(Channel(c, 0));
        }
    }

    // Pictures with few colours keep them exactly, in the order they first appear.
    bool Exact(size_t maxColors) const { return Colors.size() <= maxColors; }
    uint8_t IndexOf(TColor32 rgb)
    {
        if (rgb != FLastIndexed) FLastIndex = FKnown.at(rgb), FLastIndexed = rgb;
        return FLastIndex;
    }
    std::vector<TBin> TakeBins() { return std::move(FBins); }

    bool AnyTransparent = false;
    std::vector<TColor32> Colors;  // 0x00RRGGBB

private:
    uint8_t FThreshold;
    std::vector<TBin> FBins;
    std::unordered_map<TColor32, uint8_t> FKnown;
    TColor32 FLast = 0xFFFFFFFFu, FLastIndexed = 0xFFFFFFFFu;  // no colour: colours have no alpha here
    uint8_t FLastIndex = 0;
};

// Median cut over a histogram of 5 bits per channel: the box holding the most pixels is split at the median
// of its widest channel until there are maxColors boxes or none can be split; each box gives the mean colour
// of its pixels.
std::vector<TColor32> MedianCut(std::vector<TBin> bins, size_t maxColors)
{
    std::erase_if(bins, [](const TBin& b) { return b.Count == 0; });

    struct TBox {
        size_t Begin, End;  // a range of bins
        uint64_t Count;
    };
    auto component = [](const TBin& b, int channel) { return b.Key >> (10 - 5 * channel) & 31; };
    std::vector<TBox> boxes{{0, bins.size(), 0}};
    for (const TBin& b : bins) boxes[0].Count += b.Count;
    while (boxes.size() < maxColors) {
        auto splittable = [](const TBox& b) { return b.End - b.Begin > 1; };
        auto best = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (splittable(*it) && (best == boxes.end() || it->Count > best->Count)) best = it;
        if (best == boxes.end()) break;
        int widest = 0, widestRange = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 31, hi = 0;
            for (size_t i = best->Begin; i < best->End; ++i) {
                lo = std::min(lo, component(bins[i], ch));
                hi = std::max(hi, component(bins[i], ch));
            }
            if (hi - lo > widestRange) widest = ch, widestRange = hi - lo;
        }
        const auto first = bins.begin() + static_cast<std::ptrdiff_t>(best->Begin);
        const auto last = bins.begin() + static_cast<std::ptrdiff_t>(best->End);
        std::sort(first, last,
                  [&](const TBin& a, const TBin& b) { return component(a, widest) < component(b, widest); });
        uint64_t below = 0;
        size_t cut = best->Begin;
        while (cut + 1 < best->End && (below + bins[cut].Count) * 2 <= best->Count)
            below += bins[cut++].Count;
        if (cut == best->Begin) below += bins[cut++].Count;
        const TBox upper{cut, best->End, best->Count - below};
        *best = TBox{best->Begin, cut, below};
        boxes.push_back(upper);
    }
    std::vector<TColor32> palette;
    for (const TBox& box : boxes) {
        uint64_t r = 0, g = 0, b = 0;
        for (size_t i = box.Begin; i < box.End; ++i) r += bins[i].R, g += bins[i].G, b += bins[i].B;
        const uint64_t n = std::max<uint64_t>(box.Count, 1);
        palette.push_back(
            static_cast<TColor32>((r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n));
    }
    return palette;
}

// Maps the visible pixels onto the palette with Floyd-Steinberg error diffusion, a row at a time from the
// top; the error of a pixel spreads to its visible neighbours only.
class TDitherer {
public:
    TDitherer(const std::vector<TColor32>& palette, int width, uint8_t alphaThreshold)
        : FPalette(palette), FWidth(width), FThreshold(alphaThreshold), FNearest(size_t{1} << 18, -1),
          FCurrent(static_cast<size_t>(width + 2) * 3, 0), FNext(FCurrent.size(), 0)
    {
    }

    // The indexes of row, the row below it (nullptr for the last row) telling where its errors may go;
    // indexes of invisible pixels are left as they are.
    void Row(const TColor32* row, const TColor32* below, uint8_t* indexes)
    {
        std::fill(FNext.begin(), FNext.end(), 0);
        for (int x = 0; x < FWidth; ++x) {
            if ((row[x] >> 24) < FThreshold) continue;
            int want[3];
            for (int ch = 0; ch < 3; ++ch) {
                const int e = FCurrent[static_cast<size_t>(x + 1) * 3 + ch];
                want[ch] = std::clamp(Channel(row[x], 16 - 8 * ch) + (e + (e >= 0 ? 8 : -8)) / 16, 0, 255);
            }
            const uint8_t index = Lookup(want[0], want[1], want[2]);
            indexes[x] = index;
            for (int ch = 0; ch < 3; ++ch) {
                const int error = want[ch] - Channel(FPalette[index], 16 - 8 * ch);
                auto spread = [&](std::vector<int>& line, const TColor32* target, int dx, int weight) {
                    const int nx = x + dx;
                    if (nx < 0 || nx >= FWidth || !target) return;
                    if ((target[nx] >> 24) < FThreshold) return;
                    line[static_cast<size_t>(nx + 1) * 3 + ch] += error * weight;
                };
                spread(FCurrent, row, 1, 7);
                spread(FNext, below, -1, 3);
                spread(FNext, below, 0, 5);
                spread(FNext, below, 1, 1);
            }
        }
        std::swap(FCurrent, FNext);
    }

private:
    // The nearest palette entry for each cell of 6 bits per channel, found when first asked.
    uint8_t Lookup(int r, int g, int b)
    {
        const size_t key = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
        int16_t& cached = FNearest[key];
        if (cached >= 0) return static_cast<uint8_t>(cached);
        const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
        int best = 0, bestDistance = INT32_MAX;
        for (size_t i = 0; i < FPalette.size(); ++i) {
            const int dr = Channel(FPalette[i], 16) - cr, dg = Channel(FPalette[i], 8) - cg,
                      db = Channel(FPalette[i], 0) - cb;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) best = static_cast<int>(i), bestDistance = d;
        }
        cached = static_cast<int16_t>(best);
        return static_cast<uint8_t>(best);
    }

    const std::vector<TColor32>& FPalette;
    int FWidth;
    uint8_t FThreshold;
    std::vector<int16_t> FNearest;
    // Errors in sixteenths, three channels per pixel, for this row and the next, with a pixel of margin.
    std::vector<int> FCurrent, FNext;
};

// The spool's rows from the top with the row below each, for the ditherer: a row read back is valid only
// until the next is read, so both are copied.
class TRowPairs {
public:
    explicit TRowPairs(TPictureSpool& spool)
        : FSpool(spool), FRow(static_cast<size_t>(spool.Width())), FBelow(FRow.size())
    {
    }
    // Row y; Below() is row y + 1 or nullptr. y runs from 0 by one.
    const TColor32* Row(int y)
    {
        if (y == 0) Copy(0, FBelow);
        std::swap(FRow, FBelow);
        FHasBelow = y + 1 < FSpool.Height();
        if (FHasBelow) Copy(y + 1, FBelow);
        return FRow.data();
    }
    const TColor32* Below() const { return FHasBelow ? FBelow.data() : nullptr; }

private:
    void Copy(int y, std::vector<TColor32>& to)
    {
        const TColor32* row = FSpool.Row(y);
        std::copy(row, row + FSpool.Width(), to.begin());
    }
    TPictureSpool& FSpool;
    std::vector<TColor32> FRow, FBelow;
    bool FHasBelow = false;
};

constexpr size_t kOutputBytes = size_t{1} << 20;

struct TGifOutput {
    std::vector<uint8_t> Bytes;
};

int WriteGifBytes(GifFileType* gif, const GifByteType* buffer, int count)
{
    auto* output = static_cast<TGifOutput*>(gif->UserData);
    try {
        output->Bytes.insert(output->Bytes.end(), buffer, buffer + count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return count;
}

struct TGifWriterCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

// A logical screen is kept around its first frame up to this size, or this many times the frame's.
constexpr int64_t kPlainScreenPixels = int64_t{2048} * 2048;
constexpr int64_t kScreenPerFramePixels = 16;

struct TColorMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

void TdtpGifFormat::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex)
{
    if (pageIndex > 0) throw ERasterError("Requested non-existing page");
    const int64_t start = stream.Position();
    const std::vector<uint8_t> bytes = stream.ReadRemaining();
    TGifInput input{bytes};
    int error = 0;
    TGifReader gif(DGifOpen(&input, ReadGifBytes, &error));
    if (!gif) RaiseGifError(error);

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        Check(gif.get(), DGifGetRecordType(gif.get(), &type));
        if (type == TERMINATE_RECORD_TYPE) throw ERasterError("GIF file holds no image");
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        Check(gif.get(), DGifGetExtension(gif.get(), &code, &block));
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock gcb{};
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        }
        while (block) Check(gif.get(), DGifGetExtensionNext(gif.get(), &block));
    }
    Check(gif.get(), DGifGetImageDesc(gif.get()));

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map) throw ERasterError("GIF image has no color map");
    if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0)
        throw ERasterError("GIF image has no pixels");
    // A frame reaching past the logical screen widens the picture rather than being cut.
    int64_t screenWidth = std::max<int64_t>(gif->SWidth, int64_t{frame.Left} + frame.Width);
    int64_t screenHeight = std::max<int64_t>(gif->SHeight, int64_t{frame.Top} + frame.Height);
    // The screen around a frame holds no data: a few bytes may claim a screen of a gigabyte around one
    // pixel. A screen far larger than its frame is dropped and the picture is the frame alone.
    const int64_t framePixels = int64_t{frame.Width} * frame.Height;
    if (screenWidth * screenHeight > std::max(kPlainScreenPixels, framePixels * kScreenPerFramePixels)) {
        screenWidth = frame.Width;
        screenHeight = frame.Height;
    }
    if (screenWidth * screenHeight > TBitmap32::kMaxPixels) throw ERasterError("GIF image is too large");
    const int left = screenWidth == frame.Width && screenHeight == frame.Height ? 0 : frame.Left;
    const int top = screenWidth == frame.Width && screenHeight == frame.Height ? 0 : frame.Top;

    // Every f x f block of the screen becomes one pixel when a maximum size asks for less: the first row of
    // each block is kept, averaged over its f columns, so that memory follows the reduced picture.
    int64_t f = 1;
    if (maxSize.X > 0 && maxSize.Y > 0)
        f = std::max<int64_t>(1, std::min(screenWidth / maxSize.X, screenHeight / maxSize.Y));
    const int64_t outWidth = (screenWidth + f - 1) / f, outHeight = (screenHeight + f - 1) / f;
    const auto color = [&](int index) -> TColor32 {
        if (index == transparent) return 0;
        if (index >= map->ColorCount) return 0xFF000000u;
        const GifColorType& c = map->Colors[index];
        return 0xFF000000u | TColor32{c.Red} << 16 | TColor32{c.Green} << 8 | c.Blue;
    };

    // At full size the frame is decoded before the screen is allocated, and grows line by line, so a file
    // that claims a large picture but holds little data fails before much memory is taken. A reduced
    // picture is written into the bitmap as its rows come: the kernel hands out its pages only as they are
    // written, which again follows the data.
    const size_t frameWidth = static_cast<size_t>(frame.Width);
    const std::vector<int> rows = RowOrder(frame.Height, frame.Interlace);
    std::vector<GifPixelType> line(frameWidth);
    // The columns of the (reduced) screen that the frame reaches; at full size the rows' indexes in the
    // order the rows came, and where each goes.
    const int64_t firstColumn = left / f, lastColumn = (int64_t{left} + frame.Width - 1) / f;
    const size_t keptWidth = static_cast<size_t>(lastColumn - firstColumn + 1);
    std::vector<GifPixelType> keptIndexes;
    std::vector<int> keptRows;
    if (f > 1) bitmap.SetSize(static_cast<int>(outWidth), static_cast<int>(outHeight));
    std::vector<uint32_t> sums(f > 1 ? keptWidth * 4 : 0);
    for (const int row : rows) {
        Check(gif.get(), DGifGetLine(gif.get(), line.data(), frame.Width));
        const int64_t y = int64_t{top} + row;
        if (y % f != 0) continue;
        if (f == 1) {
            keptRows.push_back(static_cast<int>(y));
            keptIndexes.insert(keptIndexes.end(), line.begin(), line.end());
            continue;
        }
        TColor32* out = bitmap.ScanLine(static_cast<int>(y / f)) + firstColumn;
        // Colour sums over the opaque pixels of each block's first row, and the count of those pixels.
        std::fill(sums.begin(), sums.end(), 0u);
        for (size_t x = 0; x < frameWidth; ++x) {
            uint32_t* sum = sums.data() + static_cast<size_t>((left + int64_t(x)) / f - firstColumn) * 4;
            const TColor32 c = color(line[x]);
            if (c >> 24) sum[0] += (c >> 16) & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF, ++sum[3];
        }
        for (size_t x = 0; x < keptWidth; ++x) {
            const uint32_t* sum = sums.data() + x * 4;
            const int64_t column = firstColumn + int64_t(x);
            const uint32_t n = static_cast<uint32_t>(std::min(f, screenWidth - column * f));
            const uint32_t opaque = sum[3];
            if (!opaque) continue;
            const auto mean = [opaque](uint32_t v) { return (v + opaque / 2) / opaque; };
            out[x] = (255 * opaque + n / 2) / n << 24 | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
        }
    }
    if (f == 1) {
        bitmap.SetSize(static_cast<int>(outWidth), static_cast<int>(outHeight));
        for (size_t i = 0; i < keptRows.size(); ++i) {
            TColor32* out = bitmap.ScanLine(keptRows[i]) + firstColumn;
            for (size_t x = 0; x < keptWidth; ++x)
                if (const TColor32 c = color(keptIndexes[i * keptWidth + x]); c >> 24) out[x] = c;
        }
    }
    Width = static_cast<int32_t>(screenWidth);
    Height = static_cast<int32_t>(screenHeight);
    stream.SetPosition(start + static_cast<int64_t>(input.Position));
}

void TdtpGifFormat::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    TPictureBands bands(bitmap);
    SaveBandsToStream(stream, bands);
}

void TdtpGifFormat::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    const int width = bands.Width(), height = bands.Height();
    if (width > 0xFFFF || height > 0xFFFF) throw ERasterError("Picture is too large for GIF");
    TGifStatistics statistics(AlphaThreshold);
    TPictureSpool spool(bands, [&](const TBandRows& rows, int top, int bottom) {
        for (int y = top; y < bottom; ++y) statistics.Add(rows.Row(y), width);
    });
    const bool anyTransparent = statistics.AnyTransparent;
    const bool exact = statistics.Exact(anyTransparent ? 255 : 256);
    const std::vector<TColor32> palette =
        exact ? statistics.Colors : MedianCut(statistics.TakeBins(), anyTransparent ? 255 : 256);
    std::vector<uint8_t> line(static_cast<size_t>(std::max(width, 0)), 0);
    // The indexes of row y: exact colours by lookup, others dithered (rows from the top, one by one).
    auto indexRow = [&](TDitherer* ditherer, TRowPairs& pairs, int y) {
        const TColor32* row = pairs.Row(y);
        std::fill(line.begin(), line.end(), uint8_t{0});
        if (ditherer) {
            ditherer->Row(row, pairs.Below(), line.data());
        } else {
            for (int x = 0; x < width; ++x)
                if ((row[x] >> 24) >= AlphaThreshold) line[static_cast<size_t>(x)] = statistics.IndexOf(row[x] & 0xFFFFFF);
        }
        return row;
    };

    int transparent = NO_TRANSPARENT_COLOR;
    if (anyTransparent) {
        // With transparent pixels, one index stays free for them: the first that no visible pixel takes.
        // Exact colours take every entry; dithering is run once to learn which it takes.
        std::array<bool, 256> used{};
        if (exact) {
            std::fill_n(used.begin(), palette.size(), true);
        } else {
            TDitherer ditherer(palette, width, AlphaThreshold);
            TRowPairs pairs(spool);
            for (int y = 0; y < height; ++y) {
                const TColor32* row = indexRow(&ditherer, pairs, y);
                for (int x = 0; x < width; ++x)
                    if ((row[x] >> 24) >= AlphaThreshold) used[line[static_cast<size_t>(x)]] = true;
            }
        }
        transparent = static_cast<int>(std::find(used.begin(), used.end(), false) - used.begin());
    }
    const size_t entries = std::max<size_t>(palette.size(), static_cast<size_t>(transparent + 1));
    int mapSize = 2;
    while (static_cast<size_t>(mapSize) < entries) mapSize *= 2;
    std::vector<GifColorType> colors(static_cast<size_t>(mapSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                 static_cast<GifByteType>(palette[i])};
    if (transparent != NO_TRANSPARENT_COLOR)
        colors[static_cast<size_t>(transparent)] = GifColorType{
            GetRValue(TransparentColor), GetGValue(TransparentColor), GetBValue(TransparentColor)};

    std::unique_ptr<ColorMapObject, TColorMapFree> map(GifMakeMapObject(mapSize, colors.data()));
    if (!map) throw std::bad_alloc();
    TGifOutput output;
    int error = 0;
    std::unique_ptr<GifFileType, TGifWriterCloser> gif(EGifOpen(&output, WriteGifBytes, &error));
    if (!gif) RaiseGifError(error);
    EGifSetGifVersion(gif.get(), transparent != NO_TRANSPARENT_COLOR);
    Check(gif.get(), EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()));
    if (transparent != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        Check(gif.get(),
              EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    }
    Check(gif.get(), EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr));
    std::unique_ptr<TDitherer> ditherer = exact ? nullptr : std::make_unique<TDitherer>(palette, width, AlphaThreshold);
    TRowPairs pairs(spool);
    for (int y = 0; y < height; ++y) {
        const TColor32* row = indexRow(ditherer.get(), pairs, y);
        if (transparent != NO_TRANSPARENT_COLOR)
            for (int x = 0; x < width; ++x)
                if ((row[x] >> 24) < AlphaThreshold) line[static_cast<size_t>(x)] = static_cast<uint8_t>(transparent);
        Check(gif.get(), EGifPutLine(gif.get(), line.data(), width));
        // What giflib wrote goes on between its calls, so the file is never held whole.
        if (output.Bytes.size() >= kOutputBytes) {
            stream.WriteBuffer(output.Bytes);
            output.Bytes.clear();
        }
    }
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &error) == GIF_ERROR) RaiseGifError(error);
    stream.WriteBuffer(output.Bytes);
}

void RegisterGifFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpGifFormat>(), "Compuserve GIF", ".gif;", 0x106F);
}

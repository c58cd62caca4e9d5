#include "imaging/dtpRasterIco.h"

#include <algorithm>

#include "imaging/PictureBands.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/BinaryIO.h"

namespace {

constexpr int32_t kMaxIconSide = 256;

}  // namespace

TIconImage BandsToIcon(TPictureBands& bands, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
        throw ERasterError("Icon size must be between 1 and 256 pixels");
    const int pictureWidth = bands.Width(), pictureHeight = bands.Height();
    if (pictureWidth < 1 || pictureHeight < 1) throw ERasterError("Cannot make an icon of an empty picture");

    // Nearest pixel, sampled at the centre of each icon pixel: smoothing would make colours that no longer
    // match the colour key.
    std::vector<int> columns(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] =
            static_cast<int>((2 * int64_t{x} + 1) * pictureWidth / (2 * int64_t{width}));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            static_cast<int>((2 * int64_t{y} + 1) * pictureHeight / (2 * int64_t{height}));

    // Rows the icon reads, and the bottom one, whose colour keys an opaque picture.
    std::vector<int> wanted = rows;
    wanted.push_back(pictureHeight - 1);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // A band drawn costs about as much as this many of its rows besides them, for its shapes' set-up.
    constexpr int64_t kBandSetUpRows = 192;
    // Taking only the rows read, each a band of its own, is cheaper when the picture is much taller than the
    // icon (an icon of a picture 16384 pixels high reads 129 of its rows); whether the picture has alpha is
    // then told by those rows. Otherwise every band is taken in turn, each held alone, and every row counts.
    const bool rowByRow = bands.BandCount() > 1 && int64_t(wanted.size()) * (kBandSetUpRows + 1) <
                                                       bands.BandCount() * kBandSetUpRows + pictureHeight;
    std::vector<TColor32> samples(static_cast<size_t>(width) * height);
    bool hasAlpha = false;
    TColor32 key = 0;
    const auto take = [&](const TBandRows& band, int top, int bottom, bool scanAll) {
        for (int r = top; r < bottom; ++r) {
            const bool read = std::binary_search(wanted.begin(), wanted.end(), r);
            if (!read && !scanAll) continue;
            const TColor32* row = band.Row(r);
            for (int x = 0; x < pictureWidth && !hasAlpha; ++x) hasAlpha |= (row[x] >> 24) != 0xFF;
            if (!read) continue;
            if (r == pictureHeight - 1) key = row[0] & 0xFFFFFF;
            for (int y = 0; y < height; ++y)
                if (rows[static_cast<size_t>(y)] == r)
                    for (int x = 0; x < width; ++x)
                        samples[static_cast<size_t>(y) * width + x] = row[columns[static_cast<size_t>(x)]];
        }
    };
    if (rowByRow) {
        bands.SetBandRows(1);
        for (const int r : wanted) take(bands.Band(r), r, r + 1, false);
    } else {
        for (int index = 0; index < bands.BandCount(); ++index)
            take(bands.Band(index), bands.BandTop(index), bands.BandBottom(index), true);
    }

    TIconImage icon;
    icon.Color.SetSize(width, height);
    icon.Opaque.assign(static_cast<size_t>(width) * height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor32 c = samples[static_cast<size_t>(y) * width + x];
            const bool opaque = hasAlpha ? (c >> 24) >= 128 : (c & 0xFFFFFF) != key;
            icon.Opaque[static_cast<size_t>(y) * width + x] = opaque;
            // Viewers that read the 32-bit image use its alpha, the others the mask: both must agree.
            icon.Color.Pixel(x, y) = opaque ? (c | 0xFF000000u) : 0;
        }
    return icon;
}

TIconImage BitmapToIcon(const TBitmap32& bitmap, int32_t width, int32_t height)
{
    TPictureBands bands(bitmap);
    return BandsToIcon(bands, width, height);
}

void SaveBitmapAsIcon(TStream& stream, const TBitmap32& bitmap, int32_t width, int32_t height)
{
    TPictureBands bands(bitmap);
    SaveBandsAsIcon(stream, bands, width, height);
}

void SaveBandsAsIcon(TStream& stream, TPictureBands& bands, int32_t width, int32_t height)
{
    const TIconImage icon = BandsToIcon(bands, width, height);
    const uint32_t maskStride = (static_cast<uint32_t>(width) + 31) / 32 * 4;
    const uint32_t colorBytes = static_cast<uint32_t>(width) * height * 4;
    const uint32_t maskBytes = maskStride * static_cast<uint32_t>(height);
    const uint32_t imageBytes = 40 + colorBytes + maskBytes;

    std::vector<uint8_t> bytes;
    TBinaryWriter out(bytes);
    out.WriteU16(0);
    out.WriteU16(1);  // icon, not cursor
    out.WriteU16(1);  // one image
    out.WriteU8(static_cast<uint8_t>(width == 256 ? 0 : width));
    out.WriteU8(static_cast<uint8_t>(height == 256 ? 0 : height));
    out.WriteU8(0);  // not a palette image
    out.WriteU8(0);
    out.WriteU16(1);
    out.WriteU16(32);
    out.WriteU32(imageBytes);
    out.WriteU32(22);

    out.WriteU32(40);
    out.WriteI32(width);
    out.WriteI32(height * 2);  // the colour image and the mask together
    out.WriteU16(1);
    out.WriteU16(32);
    out.WriteU32(0);
    out.WriteU32(colorBytes + maskBytes);
    out.WriteZeros(16);
    for (int y = height - 1; y >= 0; --y) {
        const TColor32* row = icon.Color.ScanLine(y);
        for (int x = 0; x < width; ++x) out.WriteU32(row[x]);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> mask(maskStride, 0);
        for (int x = 0; x < width; ++x)
            if (!icon.Opaque[static_cast<size_t>(y) * width + x])
                mask[static_cast<size_t>(x) / 8] |= 0x80 >> (x % 8);
        out.WriteBytes(mask);
    }
    stream.WriteBuffer(bytes);
}

TdtpRasterIco::TdtpRasterIco() : IconWidth(::IconWidth.load()), IconHeight(::IconHeight.load()) {}

void TdtpRasterIco::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    SaveBitmapAsIcon(stream, bitmap, IconWidth, IconHeight);
}

void TdtpRasterIco::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    SaveBandsAsIcon(stream, bands, IconWidth, IconHeight);
}

void RegisterIcoFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpRasterIco>(), "Ico Files", ".ico;", 0x004F);
}

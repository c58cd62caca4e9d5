// The Windows bitmap format of the raster registry.

#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/BmpCodec.h"

// Only page 0 exists. The rest of the stream is decoded, and an empty alpha channel is read as
// opaque.
void TdtpBmpFormat::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint&, int pageIndex)
{
    if (pageIndex > 0) throw ERasterError("Requested non-existing page");
    DecodeBmp(stream.ReadRemaining(), bitmap, TBmpEmptyAlpha::Opaque);
    Width = bitmap.Width();
    Height = bitmap.Height();
    // With rcTransparency set, the colour of the first pixel of the last row becomes a key. Every
    // pixel equal to it, alpha included, becomes 0. An empty bitmap returns first because it has
    // no such pixel to read.
    if (!(Flags & rcTransparency) || bitmap.Empty()) return;
    const TColor32 key = bitmap.Pixel(0, bitmap.Height() - 1);
    for (TColor32& c : bitmap.Pixels())
        if (c == key) c = 0;
}

void TdtpBmpFormat::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    TPictureBands bands(bitmap);
    SaveBandsToStream(stream, bands);
}

void TdtpBmpFormat::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    const int width = bands.Width();
    // An empty picture writes nothing, not even headers.
    if (width < 1 || bands.Height() < 1) return;
    stream.WriteBuffer(BmpHeaders(width, bands.Height(), BitsPerPixel, DotsPerMetre(Dpi)));
    WriteDibRows(stream, bands, BitsPerPixel);
}

void WriteDibRows(TStream& stream, TPictureBands& bands, int bitsPerPixel)
{
    const int width = bands.Width();
    const size_t stride = BmpRowBytes(width, bitsPerPixel);
    std::vector<uint8_t> rows;
    // DIB rows run bottom-up, so bands go from last to first and each band's rows are reversed.
    // For a band with top 10 and bottom 14, row 13 lands at offset 0 and row 10 at 3 × stride.
    for (int band = bands.BandCount() - 1; band >= 0; --band) {
        const TBandRows source = bands.Band(band);
        const int top = bands.BandTop(band), bottom = bands.BandBottom(band);
        // One band at a time is buffered, each row padded to stride.
        rows.resize(stride * static_cast<size_t>(bottom - top));
        for (int y = top; y < bottom; ++y)
            EncodeBmpRow(source.Row(y), width, bitsPerPixel,
                         rows.data() + static_cast<size_t>(bottom - 1 - y) * stride);
        stream.WriteBuffer(rows);
    }
}

void RegisterBmpFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpBmpFormat>(), "Windows Bitmap", ".bmp;.dib;", 0x000F);
}

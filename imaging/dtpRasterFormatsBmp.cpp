// The Windows bitmap format of the raster registry.

#include "imaging/dtpRasterFormats.h"
#include "platform/BmpCodec.h"

void TdtpBmpFormat::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint&, int pageIndex)
{
    if (pageIndex > 0) throw ERasterError("Requested non-existing page");
    DecodeBmp(stream.ReadRemaining(), bitmap, TBmpEmptyAlpha::Opaque);
    Width = bitmap.Width();
    Height = bitmap.Height();
    if (!(Flags & rcTransparency) || bitmap.Empty()) return;
    const TColor32 key = bitmap.Pixel(0, bitmap.Height() - 1);
    for (TColor32& c : bitmap.Pixels())
        if (c == key) c = 0;
}

void TdtpBmpFormat::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    stream.WriteBuffer(EncodeBmp(bitmap, BitsPerPixel));
}

void RegisterBmpFormat()
{
    RegisterRasterFormat(RasterClassOf<TdtpBmpFormat>(), "Windows Bitmap", ".bmp;.dib;", 0x000F);
}

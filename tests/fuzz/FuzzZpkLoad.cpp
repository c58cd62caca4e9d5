// Outside ZPK files through the format's reader, at full size, under a size limit and for a later page.

#include <cstdint>

#include "imaging/dtpRasterZpk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const TPoint limit : {TPoint{0, 0}, TPoint{7, 5}}) {
        for (const int page : {0, 1}) {
            TSpanStream stream({data, size});
            TZpkImage image;
            TBitmap32 bitmap;
            TPoint maxSize = limit;
            try {
                TZpkImage::CanLoad(&stream);
                image.LoadFromStream(stream, bitmap, maxSize, page);
            } catch (const ERasterError&) {
            }
        }
    }
    return 0;
}

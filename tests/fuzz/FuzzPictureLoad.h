#pragma once
// Outside pictures through one format's reader: full size and under a size limit, for page 0 and page 1.
// Anything but the format's own errors escaping is a finding.

#include <cstdint>

#include "imaging/dtpRasterFormats.h"

template <class TFormat>
int FuzzPictureLoad(const uint8_t* data, size_t size)
{
    for (const TPoint limit : {TPoint{4000, 4000}, TPoint{7, 5}}) {
        for (const int page : {0, 1}) {
            TSpanStream stream({data, size});
            TFormat format;
            TBitmap32 bitmap;
            TPoint maxSize = limit;
            try {
                format.LoadFromStream(stream, bitmap, maxSize, page);
            } catch (const ERasterError&) {
            } catch (const EFormatError&) {
            }
        }
    }
    return 0;
}

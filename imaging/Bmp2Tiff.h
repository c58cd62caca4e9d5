#pragma once
// The program's own TIFF writer: one uncompressed, little-endian RGB strip at 87.7 dpi. It needs no outside
// library, so TIFF can be saved where libtiff is missing.

#include "platform/Bitmap32.h"
#include "platform/Streams.h"

// Writes the picture at the stream's position; every offset in the file counts from there. Alpha is dropped.
// Width and height are SHORT up to 65535 and LONG beyond. An empty picture raises ERasterError.
// A positive dpi is written as the resolution instead of the writer's own 87.7 dpi.
void WriteBitmapAsTiff(TStream& stream, const TBitmap32& bitmap, double dpi = 0);
// The same for a picture whose rows come band by band.
class TPictureBands;
void WriteBandsAsTiff(TStream& stream, TPictureBands& bands, double dpi = 0);

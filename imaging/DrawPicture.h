#pragma once
// Pictures drawn into a bitmap: a picture shape's rendering and the page's background picture.

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

// Pictures are laid out at 150 dpi: this many pixels to the millimetre.
inline constexpr double kPicturePixelsPerMm = 5.905511811;

// Whether no pixel of the picture is transparent at all.
bool IsOpaquePicture(const TBitmap32& picture);
// Stretches the whole picture onto dst with the quality's filter and blends it over the bitmap (an opaque
// picture is copied, which is the same). Only pixels inside clip and the bitmap are worked out and written.
void DrawPicture(TBitmap32& bitmap, const TRect& dst, const TRect& clip, const TBitmap32& picture,
                 TStretchFilter quality, bool opaque);

#pragma once
// Shrinking and stretching of 32-bit bitmaps. A box-average shrink is both faster and sharper-edged than a
// filtered one when a picture is made smaller with the linear filter, so the stretch prefers it then.

#include <span>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

// Splits total into count whole runs, the remainder spread evenly over them.
void DistributeRuns(int total, int count, std::span<int> starts, std::span<int> lengths);

// Each destination pixel is the per-channel average (truncated, alpha included, not premultiplied) of its run
// of source pixels. Writes are clipped to dst; an empty destination rectangle or a source rectangle that is
// not inside src does nothing; a destination larger than the source is stretched with the linear filter.
void BoxDownsample(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);

// BoxDownsample when the destination is no larger than the source, the filter is linear and the draw mode
// opaque; otherwise the platform's stretch transfer. Writes never leave dst.
void FastStretchTransfer(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
                         TStretchFilter stretchFilter, TDrawMode drawMode,
                         const TPixelCombineEvent& combineCallback);

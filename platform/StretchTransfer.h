#pragma once
// The stretch transfer of the drawing platform: resamples a rectangle of one bitmap onto a rectangle of
// another with one of the resampling filters, then puts each result pixel down by the draw mode. Channels are
// filtered independently on straight alpha, as the bitmap stores them.

#include "platform/Bitmap32.h"
#include "platform/VectorPaths.h"

// Writes only inside dstClip, dstRect and the destination's bounds; samples only inside srcRect and the
// source's bounds (edge pixels repeat outwards). Draw modes: opaque copies, blend combines by the source's
// combine mode and master alpha, custom calls combine (F, B, master alpha), transparent copies every pixel
// that differs from the source's outer colour. Empty rectangles do nothing.
void StretchTransfer(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                     const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine);

// The stretch transfer on a given path (the widest form is AVX2), so that every path can be checked on any
// machine that has it; a path the processor lacks runs as Scalar. The fixed-point paths give the same pixels
// as one another, each channel within one level of the plain floating-point resampler, kept as the
// reference below.
void StretchTransfer(TVectorPath path, TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                     const TBitmap32& src, const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine);
void StretchTransferReference(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                              const TBitmap32& src, const TRect& srcRect, TStretchFilter filter,
                              TDrawMode drawMode, const TPixelCombineEvent& combine);

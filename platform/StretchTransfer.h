#pragma once
// The stretch transfer of the drawing platform: resamples a rectangle of one bitmap onto a rectangle of
// another with one of the resampling filters, then puts each result pixel down by the draw mode. Channels are
// filtered independently on straight alpha, as the bitmap stores them.

#include "platform/Bitmap32.h"

// Writes only inside dstClip, dstRect and the destination's bounds; samples only inside srcRect and the
// source's bounds (edge pixels repeat outwards). Draw modes: opaque copies, blend combines by the source's
// combine mode and master alpha, custom calls combine (F, B, master alpha), transparent copies every pixel
// that differs from the source's outer colour. Empty rectangles do nothing.
void StretchTransfer(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                     const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine);

// The ways a filtered stretch can be worked out. Float is the plain floating-point resampler, kept as the
// reference; the fixed-point paths (Scalar, and the vector forms Sse2 and Avx2) give the same pixels as one
// another, each channel within one level of Float. The fastest path the processor has is picked once, at the
// first call; the others stay reachable so that every one of them can be checked on any machine that has it.
enum class TResamplePath { Float, Scalar, Sse2, Avx2 };

bool ResamplePathAvailable(TResamplePath path);
// The stretch transfer on a given path; a path the processor lacks runs as Scalar.
void StretchTransfer(TResamplePath path, TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                     const TBitmap32& src, const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine);

#pragma once
// Box blurs of alpha planes (see dtpUtil.h for what a plane holds). They treat the whole buffer as one line,
// so they carry pixels across row ends; shadows and glows are drawn with margins that keep those edges
// transparent, and their look depends on this exact arithmetic.
//
// The blurs use the widest vectors LimitVectorPaths (platform/VectorPaths.h) allows; every width gives the
// same bits.

#include <cstdint>

#include "platform/Bitmap32.h"

class TThreadPool;

// One moving average over the buffer as one line of N words: dst[k] := (sum of src[k + offset - size + 1 ..
// k + offset], words outside the buffer as 0) div size. Nothing happens unless both hold N >= size > 0 words.
void BoxFilterPass(const TBitmap32& src, TBitmap32& dst, int offset, int size);
// Four box passes along the rows and four along the columns approximate a Gaussian of the radius in pixels.
void GaussBlurPlane(TBitmap32& bitmap, float radius);
void GaussBlurPlane(TBitmap32& bitmap, float radius, TThreadPool& pool);
// The same, for a plane none of whose words exceeds largest (a bound the caller knows from how it made the
// plane): it saves the sweep that looks for the largest word. The bits are those of the search.
void GaussBlurPlane(TBitmap32& bitmap, float radius, uint32_t largest);
// One box pass along the rows and one along the columns.
void BoxBlurPlane(TBitmap32& bitmap, float radius);
void BoxBlurPlane(TBitmap32& bitmap, float radius, TThreadPool& pool);

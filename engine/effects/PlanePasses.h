#pragma once
// The passes of the shadow and blur effects around their blur, each done in one sweep over the pixels and
// spread over the shared pool: a slider step re-runs them over the whole render cache, and the separate
// whole-buffer passes of imaging/dtpUtil.h (copy, alpha to plane, shift, plane to colour, merge) would
// read and write it five times. Every word comes out as those passes make it.

#include <cstdint>

#include "platform/Bitmap32.h"

// plane := the shape's alpha plane (AlphaToPlane with factor) moved by shift words as one line
// (ShiftPixels): plane[j] = word of source[j - shift], 0 where that falls outside. plane takes source's
// size; source and plane may be the same bitmap only with shift 0.
void AlphaToShiftedPlane(const TBitmap32& source, TBitmap32& plane, float factor, int64_t shift);

// The largest word AlphaToPlane with factor gives any alpha: no word of such a plane, shifted or not,
// exceeds it, which spares the blur that follows its search for the largest word.
uint32_t LargestPlaneWord(float factor);

// AlphaToPlane in place.
void AlphaToPlaneInPlace(TBitmap32& bitmap, float factor);

// PlaneToColor in place.
void PlaneToColorInPlace(TBitmap32& plane, TColor32 color);

// PlaneToColor(plane, color) followed by MergeUnder(top, plane, 255); plane is left coloured. Nothing when
// the two differ in pixel count.
void MergePlaneUnder(TBitmap32& top, TBitmap32& plane, TColor32 color);

// A plane buffer that stays with the calling thread between effect runs: a slider step renders the same
// cache size again and again, and fresh pixel memory of that size costs page faults on every step. A thread
// that helps the pool while it waits may start another effect run before this one ends: that run gets a
// buffer of its own. Buffers larger than a view's caches usually are let go at the end, so that an
// export at a high resolution does not keep its memory for the life of the thread.
class TScratchPlane {
public:
    TScratchPlane();
    ~TScratchPlane();
    TScratchPlane(const TScratchPlane&) = delete;
    TScratchPlane& operator=(const TScratchPlane&) = delete;

    TBitmap32& Plane() { return *FPlane; }

private:
    bool FLeased = false;
    TBitmap32 FOwn;
    TBitmap32* FPlane = &FOwn;
};

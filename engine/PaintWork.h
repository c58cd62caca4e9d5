#pragma once
// The work one paint may do, counted as a scan converter spends it: one unit for each outline point and one
// for each row of pixels an edge crosses. Outlines of a few hundred kilobytes of file can hold millions of
// points (a polygon text of a heavy stored glyph, a long freehand line) or edges that each cross every row:
// the paint that shows a page draws what fits in this work and leaves out the rest, so that the page shows
// within seconds whatever the file holds. Shared by everything one paint draws, from any thread.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/Raster2D.h"

// Told once when a paint leaves something out for want of work.
inline constexpr char kPaintWorkCutMessage[] =
    "Some shapes are too intricate to draw in reasonable time and are not shown.";

class TdtpPaintWork {
public:
    // The work of a paint of the default size (PaintWork.cpp says how large), or of limitUnits.
    TdtpPaintWork();
    explicit TdtpPaintWork(int64_t limitUnits) : FLeft(limitUnits) {}
    TdtpPaintWork(const TdtpPaintWork&) = delete;
    TdtpPaintWork& operator=(const TdtpPaintWork&) = delete;

    // The work of filling contours (pixels) into a bitmap of `rows` rows: their points, and the rows of the
    // bitmap each edge crosses.
    static int64_t FillUnits(const TArrayOfArrayOfDoublePoint& contours, int rows);

    // Units still left to this paint.
    int64_t Left() const { return std::max<int64_t>(FLeft.load(std::memory_order_relaxed), 0); }
    // Units taken so far.
    int64_t Taken() const { return FTaken.load(std::memory_order_relaxed); }
    // Takes `units` of work when they fit in what is left: false (nothing taken) when they do not, and the
    // caller draws nothing of it.
    bool TryTake(int64_t units)
    {
        int64_t left = FLeft.load(std::memory_order_relaxed);
        do {
            if (units > left) return false;
        } while (!FLeft.compare_exchange_weak(left, left - units, std::memory_order_relaxed));
        FTaken.fetch_add(units, std::memory_order_relaxed);
        return true;
    }
    // Counts work already done (it is never refused): what a caller did within Left().
    void Take(int64_t units)
    {
        FLeft.fetch_sub(units, std::memory_order_relaxed);
        FTaken.fetch_add(units, std::memory_order_relaxed);
    }

private:
    std::atomic<int64_t> FLeft;
    std::atomic<int64_t> FTaken{0};
};

#include "imaging/PictureBands.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TPictureBands::TPictureBands(int width, int height, int bandRows, TFill fill)
    : FWidth(width), FHeight(height), FBandRows(std::max(1, bandRows)), FFill(std::move(fill))
{
}

TPictureBands::TPictureBands(const TBitmap32& whole)
    : FWidth(whole.Width()), FHeight(whole.Height()), FBandRows(whole.Height()), FWhole(&whole)
{
}

void TPictureBands::FitBandRows(int rows)
{
    if (FWhole || rows < 1) return;
    FBandRows = static_cast<int>(std::min<int64_t>(FHeight, (int64_t{FBandRows} + rows - 1) / rows * rows));
    FBandRows = std::max(1, FBandRows);
}

TBandRows TPictureBands::Band(int index, int overlap)
{
    if (FWhole) return {FWhole, 0};
    const int top = BandTop(index), bottom = BandBottom(index);
    const int from = std::max(0, top - overlap);
    if (from < top) {
        // The rows before the band are copied from the band rendered before, never rendered again: a writer
        // that refers back to them must see the very bytes it wrote.
        if (FRenderedTop < 0 || FRenderedTop > from || FRenderedTop + FRendered.Height() < top)
            throw std::logic_error("Picture bands with an overlap are taken in order");
        FHeld.SetSizeForOverwrite(FWidth, bottom - from);
        for (int y = from; y < top; ++y)
            std::memcpy(FHeld.ScanLine(y - from), FRendered.ScanLine(y - FRenderedTop),
                        sizeof(TColor32) * static_cast<size_t>(FWidth));
    }
    FRendered.SetSize(FWidth, bottom - top);
    FFill(top, FRendered);
    FRenderedTop = top;
    if (from == top) return {&FRendered, top};
    for (int y = top; y < bottom; ++y)
        std::memcpy(FHeld.ScanLine(y - from), FRendered.ScanLine(y - top),
                    sizeof(TColor32) * static_cast<size_t>(FWidth));
    return {&FHeld, from};
}

#pragma once
// A picture handed to a writer a band of rows at a time. An export renders each band when the writer asks
// for it, so writing even the largest picture needs memory for about one band, not for the whole picture.

#include <algorithm>
#include <functional>

#include "platform/Bitmap32.h"

// Rows of the picture as one band holds them: row y of the picture is Bitmap->ScanLine(y - FirstRow).
struct TBandRows {
    const TBitmap32* Bitmap = nullptr;
    int FirstRow = 0;
    const TColor32* Row(int y) const { return Bitmap->ScanLine(y - FirstRow); }
};

class TPictureBands {
public:
    // Fills band with the picture's rows top .. top + band.Height() - 1; band is already sized.
    using TFill = std::function<void(int top, TBitmap32& band)>;

    // A picture drawn band by band, bandRows rows at a time.
    TPictureBands(int width, int height, int bandRows, TFill fill);
    // A picture already whole: one band, the bitmap itself.
    explicit TPictureBands(const TBitmap32& whole);
    TPictureBands(const TPictureBands&) = delete;
    TPictureBands& operator=(const TPictureBands&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int BandRows() const { return FBandRows; }
    int BandCount() const { return FBandRows > 0 ? (FHeight + FBandRows - 1) / FBandRows : 0; }
    int BandTop(int index) const { return index * FBandRows; }
    int BandBottom(int index) const { return std::min(FHeight, (index + 1) * FBandRows); }

    // Rounds the rows of a band up to a multiple of rows, for a writer that works in blocks of rows; only
    // before the first band is taken. A whole picture stays one band.
    void FitBandRows(int rows);
    // Band index, valid until the next call; bands may be asked for in any order. With overlap, the rows
    // up to overlap before the band are held too, exactly as the band before gave them: bands must then
    // be asked for in order from the first.
    TBandRows Band(int index, int overlap = 0);

private:
    int FWidth = 0, FHeight = 0, FBandRows = 0;
    TFill FFill;
    const TBitmap32* FWhole = nullptr;
    TBitmap32 FRendered;  // the band last rendered
    TBitmap32 FHeld;      // overlap rows and band, when an overlap is asked for
    int FRenderedTop = -1;
};

#pragma once
// A picture handed to a writer a band of rows at a time. An export renders each band when the writer asks
// for it, so writing even the largest picture needs memory for about one band, not for the whole picture.

#include <algorithm>
#include <functional>
#include <vector>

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
    // Sets the rows of a band, for a writer that needs only a few scattered rows; only before the first
    // band is taken. A whole picture stays one band.
    void SetBandRows(int rows);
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

// The picture's rows kept aside for a writer that needs them out of order or more than once (interlaced
// passes, a palette chosen before the rows are encoded). The bands are taken once, in order, and their rows
// written to a temporary working file, so holding them costs disk instead of memory; the file has no name
// from the moment it is made, so nothing stays behind whatever ends the writing. A picture of one band
// keeps that band instead.
class TPictureSpool {
public:
    // Sees each band once as it is taken, rows top .. bottom - 1.
    using TVisit = std::function<void(const TBandRows& rows, int top, int bottom)>;

    TPictureSpool(TPictureBands& bands, const TVisit& visit);
    ~TPictureSpool();
    TPictureSpool(const TPictureSpool&) = delete;
    TPictureSpool& operator=(const TPictureSpool&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Row y, valid until the next call; rows are read ahead in blocks, so reading them downwards is cheap.
    const TColor32* Row(int y);

private:
    TPictureBands& FBands;
    int FWidth = 0, FHeight = 0;
    int FHandle = -1;
    TBandRows FOnly;  // the one band, when there is only one
    std::vector<TColor32> FBlock;
    int FBlockTop = 0, FBlockRows = 0;
};

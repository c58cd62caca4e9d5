/*
 * Hands a picture to a writer band by band and, for writers that need rows out of order, keeps its
 * rows in an unnamed temporary file. TPictureBands renders each band it is asked for through its
 * fill into one reused bitmap. With an overlap, it copies the tail of the band before into a
 * second bitmap ahead of the new band. TPictureSpool takes every band once when it is built,
 * writing row y at byte y times the row size, then hands rows back from a block read ahead.
 */
#include "imaging/PictureBands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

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
    // Rounds up, then caps at the height: 100 rows fitted to 16 give (100 + 15) / 16 x 16 = 112,
    // or the height if that is less; the max keeps one row for a zero height.
    FBandRows = static_cast<int>(std::min<int64_t>(FHeight, (int64_t{FBandRows} + rows - 1) / rows * rows));
    FBandRows = std::max(1, FBandRows);
}

void TPictureBands::SetBandRows(int rows)
{
    if (FWhole || rows < 1) return;
    FBandRows = std::min(std::max(1, FHeight), rows);
}

TBandRows TPictureBands::Band(int index, int overlap)
{
    // A whole picture ignores index and overlap and gives the bitmap itself from row 0.
    if (FWhole) return {FWhole, 0};
    const int top = BandTop(index), bottom = BandBottom(index);
    const int from = std::max(0, top - overlap);
    // The band rendered last must cover rows from .. top - 1, so an overlap longer than one band
    // raises unless it reaches row 0.
    if (from < top) {
        // The rows before the band are copied from the band rendered before, never rendered again: a writer
        // that refers back to them must see the very bytes it wrote.
        if (FRenderedTop < 0 || FRenderedTop > from || FRenderedTop + FRendered.Height() < top)
            throw std::logic_error("Picture bands with an overlap are taken in order");
        // The overlap rows are copied out before FRendered is rendered again over them. With bands
        // of 100 rows and an overlap of 8, band 2 takes rows 192 .. 199 from the band rendered at
        // 100; FHeld needs no clearing since every row is written.
        FHeld.SetSizeForOverwrite(FWidth, bottom - from);
        for (int y = from; y < top; ++y)
            std::memcpy(FHeld.ScanLine(y - from), FRendered.ScanLine(y - FRenderedTop),
                        sizeof(TColor32) * static_cast<size_t>(FWidth));
    }
    FRendered.SetSize(FWidth, bottom - top);
    FFill(top, FRendered);
    FRenderedTop = top;
    // Without an overlap the rendered band is handed out with no copy.
    if (from == top) return {&FRendered, top};
    for (int y = top; y < bottom; ++y)
        std::memcpy(FHeld.ScanLine(y - from), FRendered.ScanLine(y - top),
                    sizeof(TColor32) * static_cast<size_t>(FWidth));
    return {&FHeld, from};
}

// ---- TPictureSpool ----

namespace {

constexpr size_t kSpoolBlockBytes = size_t{4} << 20;

[[noreturn]] void RaiseSpoolError(int error)
{
    throw EStreamError(std::string("Cannot keep the picture's rows in a temporary file. ") + std::strerror(error));
}

}  // namespace

TPictureSpool::TPictureSpool(TPictureBands& bands, const TVisit& visit)
    : FBands(bands), FWidth(bands.Width()), FHeight(bands.Height())
{
    // With one band no file is made and rows come from that band; with no band nothing is kept.
    if (bands.BandCount() <= 1) {
        if (bands.BandCount() == 1) {
            FOnly = bands.Band(0);
            if (visit) visit(FOnly, 0, FHeight);
        }
        return;
    }
    std::string name = TemporaryWorkingFilePattern();
    if (name.empty()) RaiseSpoolError(ENOENT);
    // The last 4 characters of the pattern stay as a suffix; unlinking at once leaves the open
    // file nameless, so it is gone when closed.
    FHandle = ::mkstemps(name.data(), 4);
    if (FHandle < 0) RaiseSpoolError(errno);
    ::unlink(name.c_str());
    const size_t rowBytes = sizeof(TColor32) * static_cast<size_t>(FWidth);
    for (int band = 0; band < bands.BandCount(); ++band) {
        const TBandRows rows = bands.Band(band);
        const int top = bands.BandTop(band), bottom = bands.BandBottom(band);
        if (visit) visit(rows, top, bottom);
        for (int y = top; y < bottom; ++y) {
            const auto* bytes = reinterpret_cast<const char*>(rows.Row(y));
            off_t at = static_cast<off_t>(y) * static_cast<off_t>(rowBytes);
            for (size_t done = 0; done < rowBytes;) {
                // Partial writes continue, an interrupted write retries, and a write of nothing is
                // taken as a full disk.
                const ssize_t n = ::pwrite(FHandle, bytes + done, rowBytes - done, at + static_cast<off_t>(done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) RaiseSpoolError(n < 0 ? errno : ENOSPC);
                done += static_cast<size_t>(n);
            }
        }
    }
    // A 1000-pixel row is 4000 bytes, so a block holds 4194304 / 4000 = 1048 rows; a row over 4
    // MiB still gets one.
    FBlockRows = static_cast<int>(std::max<size_t>(1, kSpoolBlockBytes / rowBytes));
    // The block ends at row -1, before every row, so the first call always reads.
    FBlockTop = -FBlockRows - 1;
}

TPictureSpool::~TPictureSpool()
{
    if (FHandle >= 0) ::close(FHandle);
}

const TColor32* TPictureSpool::Row(int y)
{
    if (FHandle < 0) return FOnly.Row(y);
    // A miss reads a block starting at y, cut short at the last row; a read of nothing means the
    // file holds less than was written.
    if (y < FBlockTop || y >= FBlockTop + FBlockRows) {
        FBlockTop = y;
        const int rows = std::min(FBlockRows, FHeight - y);
        const size_t rowBytes = sizeof(TColor32) * static_cast<size_t>(FWidth);
        FBlock.resize(static_cast<size_t>(rows) * FWidth);
        auto* bytes = reinterpret_cast<char*>(FBlock.data());
        const size_t want = rowBytes * static_cast<size_t>(rows);
        const off_t at = static_cast<off_t>(y) * static_cast<off_t>(rowBytes);
        for (size_t done = 0; done < want;) {
            const ssize_t n = ::pread(FHandle, bytes + done, want - done, at + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) RaiseSpoolError(n < 0 ? errno : EIO);
            done += static_cast<size_t>(n);
        }
    }
    return FBlock.data() + static_cast<size_t>(y - FBlockTop) * FWidth;
}

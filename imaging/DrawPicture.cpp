#include "imaging/DrawPicture.h"

#include <algorithm>
#include <cstring>

#include "imaging/dtpStretch.h"
#include "platform/MergeRow.h"
#include "platform/StretchTransfer.h"

namespace {

bool IsShrink(const TRect& dst, const TBitmap32& picture)
{
    return dst.Width() <= picture.Width() && dst.Height() <= picture.Height();
}

// Stretches the whole picture onto dst (which may reach outside the bitmap) and copies the result; only the
// pixels inside the bitmap are worked out. Shrinking, the linear filter is the box average, which is faster
// and sharper; the draft filter, a coarse linear one, shrinks the same way.
void CopyStretched(TBitmap32& bitmap, const TRect& dst, const TBitmap32& picture, TStretchFilter filter)
{
    if (IsShrink(dst, picture) && (filter == TStretchFilter::sfLinear || filter == TStretchFilter::sfDraft)) {
        FastStretchTransfer(bitmap, dst, picture, picture.BoundsRect(), TStretchFilter::sfLinear,
                            TDrawMode::dmOpaque, {});
        return;
    }
    StretchTransfer(bitmap, dst, bitmap.BoundsRect(), picture, picture.BoundsRect(), filter,
                    TDrawMode::dmOpaque, nullptr);
}

}  // namespace

bool IsOpaquePicture(const TBitmap32& picture)
{
    const auto pixels = picture.Pixels();
    return std::all_of(pixels.begin(), pixels.end(), [](TColor32 c) { return (c >> 24) == 255; });
}

void DrawPicture(TBitmap32& bitmap, const TRect& dst, const TRect& clip, const TBitmap32& picture,
                 TStretchFilter quality, bool opaque)
{
    const TRect visible = IntersectRect(IntersectRect(dst, clip), bitmap.BoundsRect());
    if (dst.IsEmpty() || visible.IsEmpty() || picture.Empty()) return;
    // Blending an opaque picture gives the picture itself.
    if (opaque && visible == IntersectRect(dst, bitmap.BoundsRect())) {
        CopyStretched(bitmap, dst, picture, quality);
        return;
    }
    // Otherwise the visible part is stretched into a scratch of its size (the stretch samples by the place
    // in the whole rectangle, so its pixels are those of the full stretch) and copied or merged over what the
    // bitmap holds.
    TBitmap32 scratch(visible.Width(), visible.Height());
    const TRect placed{dst.Left - visible.Left, dst.Top - visible.Top, dst.Right - visible.Left,
                       dst.Bottom - visible.Top};
    CopyStretched(scratch, placed, picture, quality);
    const size_t width = static_cast<size_t>(visible.Width());
    for (int y = 0; y < scratch.Height(); ++y) {
        TColor32* row = bitmap.ScanLine(visible.Top + y) + visible.Left;
        TColor32* merged = scratch.ScanLine(y);
        if (!opaque) MergeRowUnder(merged, row, width, 255);
        std::memcpy(row, merged, width * sizeof(TColor32));
    }
}

#include "engine/PaintWork.h"

#include <algorithm>
#include <cmath>

namespace {

// A few seconds of filling on one core of a desktop where it is dearest (outlines reaching beyond the bitmap
// go through the general scan converter at about a microsecond a unit), room for an ellipse of 100 m at
// five pixels a millimetre; a page of hundreds of texts and curves uses a few percent of it.
constexpr int64_t kDefaultUnits = int64_t{1} << 22;

}  // namespace

TdtpPaintWork::TdtpPaintWork() : FLeft(kDefaultUnits) {}

int64_t TdtpPaintWork::FillUnits(const TArrayOfArrayOfDoublePoint& contours, int rows)
{
    double units = 0;
    for (const TArrayOfDoublePoint& contour : contours) {
        const size_t n = contour.size();
        units += static_cast<double>(n);
        for (size_t i = 0; i < n; ++i) {
            const double y0 = contour[i].Y, y1 = contour[(i + 1) % n].Y;
            // An edge is cut to the bitmap's rows; one of no numbers (from a damaged file) counts as crossing
            // them all.
            const double top = std::max(std::min(y0, y1), 0.0);
            const double bottom = std::min(std::max(y0, y1), static_cast<double>(rows));
            if (!std::isfinite(y0) || !std::isfinite(y1))
                units += rows;
            else if (bottom > top)
                units += std::ceil(bottom - top);
        }
    }
    return static_cast<int64_t>(units);
}

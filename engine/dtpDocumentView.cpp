#include <array>
#include <cmath>

#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"

namespace {

// (0, 0), then four steps of shrinking distance along the axes, then the diagonals at 4 x 0.71.
constexpr std::array<TPoint, TdtpDocument::kHitOffsetCount> kHitOffsets = {{
    {0, 0}, {4, 0},  {-4, 0}, {0, 4},  {0, -4}, {3, 0},  {-3, 0}, {0, 3},  {0, -3}, {2, 0},   {-2, 0},
    {0, 2}, {0, -2}, {1, 0},  {-1, 0}, {0, 1},  {0, -1}, {3, 3},  {-3, 3}, {3, -3}, {-3, -3},
}};

}  // namespace

TFloatPoint TdtpDocument::DocToClient(TFloatPoint p) const
{
    return {static_cast<float>((p.X - FWindowLeft) * FScreenDpm),
            static_cast<float>((p.Y - FWindowTop) * FScreenDpm)};
}

TFloatPoint TdtpDocument::ClientToDoc(TFloatPoint p) const
{
    // A scale of zero would send every point to infinity; the default resolution stands in for it.
    const double dpm = std::isfinite(FScreenDpm) && FScreenDpm > 0 ? FScreenDpm : kDefaultDpm;
    return {static_cast<float>(p.X / dpm + FWindowLeft), static_cast<float>(p.Y / dpm + FWindowTop)};
}

TPoint TdtpDocument::GetHitOffset(int index) const
{
    if (index < 0 || index >= kHitOffsetCount) return {};
    return kHitOffsets[static_cast<size_t>(index)];
}

std::unique_ptr<TdtpHandlePainter> TdtpDocument::CreateHandlePainter()
{
    return nullptr;
}

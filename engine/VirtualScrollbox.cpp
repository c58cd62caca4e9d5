/*
 * Keeps a floating-point scroll position inside a virtual area and mirrors it on the host's scroll
 * bars, scaled into 16-bit bar units. Bar actions go through HandleScroll into ScrollBy, which
 * clamps the move and then either shifts the host's pixels or repaints everything. Size and host
 * changes go through UpdateScrollBars, which clamps the position again and resends the bars.
 * Subclasses hear of each position change through ScrollPositionChanged, and Paint fills only what
 * lies outside the virtual area.
 */
#include "engine/VirtualScrollbox.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace {

// Scroll-bar positions stay within 16 bits: a larger area scrolls in coarser bar units.
constexpr float kMaxBarRange = 30000;

// When the extent is below zero (a client larger than the area), the result is 0: a value of 50
// with an extent of -20 gives 0.
float Clamp(float value, float extent)
{
    return std::max(0.0f, std::min(value, extent));
}

}  // namespace

void TVirtScrollBox::SetHost(TdtpDocumentHost* host)
{
    if (host == FHost) return;
    // HostLeaving runs while the old host is still set, and HostChanged runs once the new one is.
    if (FHost) HostLeaving();
    FHost = host;
    HostChanged();
    if (HasWindow()) UpdateScrollBars();
}

int TVirtScrollBox::ClientWidth() const
{
    return FHost ? std::max(0, FHost->ClientWidth()) : 0;
}

int TVirtScrollBox::ClientHeight() const
{
    return FHost ? std::max(0, FHost->ClientHeight()) : 0;
}

void TVirtScrollBox::SetAutoScroll(bool value)
{
    if (value == FAutoScroll) return;
    FAutoScroll = value;
    if (value) {
        UpdateScrollBars();
        return;
    }
    // Turning auto-scroll off clears the bars and returns the view to the area's origin.
    ResetScrollBars();
    if (FScrollX != 0 || FScrollY != 0) {
        FScrollX = FScrollY = 0;
        ScrollPositionChanged();
        InvalidateClient();
    }
}

void TVirtScrollBox::SetVirtualRect(float x, float y, float w, float h)
{
    if (x == FScrollX && y == FScrollY && w == FVirtualWidth && h == FVirtualHeight) return;
    FScrollX = x;
    FScrollY = y;
    FVirtualWidth = w;
    FVirtualHeight = h;
    // The position is kept as given; UpdateScrollBars clamps it to the new size only when there is
    // a window and auto-scroll is on.
    UpdateScrollBars();
    ScrollPositionChanged();
}

void TVirtScrollBox::ScrollBy(int& dx, int& dy)
{
    const float oldX = FScrollX, oldY = FScrollY;
    const float x = Clamp(oldX + dx, FVirtualWidth - ClientWidth());
    const float y = Clamp(oldY + dy, FVirtualHeight - ClientHeight());
    dx = RoundToInt(static_cast<double>(x) - oldX);
    dy = RoundToInt(static_cast<double>(y) - oldY);
    // dx and dy already hold the movement made, even when nothing moved.
    if (x == oldX && y == oldY) return;
    FScrollX = x;
    FScrollY = y;
    ScrollPositionChanged();
    if (HasWindow()) {
        // A position that did not move by whole pixels (an end reached from a fractional position) cannot
        // be shown by moving pixels.
        const bool whole = static_cast<double>(x) - oldX == dx && static_cast<double>(y) - oldY == dy;
        // Scrolling from 10.4 by -20 stops at 0: dx comes back as -10, which differs from -10.4,
        // so the whole client is repainted.
        if (whole)
            FHost->ScrollContents(-dx, -dy);
        else
            FHost->InvalidateAll();
    }
    SendScrollBars();
}

void TVirtScrollBox::UpdateScrollBars()
{
    if (!HasWindow() || !FAutoScroll) return;
    const float m = std::max(FVirtualWidth, FVirtualHeight);
    // An area of 60000 pixels gives a scale of 0.5, so bar positions reach at most 30000.
    FScale = m > kMaxBarRange ? kMaxBarRange / m : 1.0f;
    const float x = Clamp(FScrollX, FVirtualWidth - ClientWidth());
    const float y = Clamp(FScrollY, FVirtualHeight - ClientHeight());
    if (x != FScrollX || y != FScrollY) {
        FScrollX = x;
        FScrollY = y;
        ScrollPositionChanged();
        InvalidateClient();
    }
    SendScrollBars();
}

void TVirtScrollBox::SendScrollBars()
{
    if (!HasWindow() || !FAutoScroll) return;
    const auto bar = [this](float virtualSize, int client, float position) {
        TdtpScrollBarInfo info;
        // Sizes and the position go into bar units through FScale, and HandleScroll divides by it
        // to turn them back.
        info.Max = RoundToInt(virtualSize * FScale);
        info.Page = RoundToInt(client * FScale);
        info.Position = RoundToInt(position * FScale);
        info.Enabled = virtualSize > client;
        return info;
    };
    FHorzBar = bar(FVirtualWidth, ClientWidth(), FScrollX);
    FVertBar = bar(FVirtualHeight, ClientHeight(), FScrollY);
    FHost->SetScrollBars(FHorzBar, FVertBar);
}

void TVirtScrollBox::ResetScrollBars()
{
    FHorzBar = {};
    FVertBar = {};
    if (HasWindow()) FHost->SetScrollBars(FHorzBar, FVertBar);
}

void TVirtScrollBox::HandleScroll(TdtpScrollBarKind bar, TdtpScrollCode code, int position)
{
    if (!FAutoScroll) return;
    const bool horizontal = bar == sbHorizontal;
    const float current = horizontal ? FScrollX : FScrollY;
    const float client = static_cast<float>(horizontal ? ClientWidth() : ClientHeight());
    const float extent = horizontal ? FVirtualWidth : FVirtualHeight;
    float target = current;
    switch (code) {
        case scLineUp:
            target = current - FLineStep;
            break;
        case scLineDown:
            target = current + FLineStep;
            break;
        case scPageUp:
            target = current - client;
            break;
        case scPageDown:
            target = current + client;
            break;
        case scPosition:
            // A bar position of 15000 at a scale of 0.5 is pixel 30000.
            target = position / FScale;
            break;
        case scTrack:
            // Without thumb tracking, dragging the thumb moves nothing; only scPosition moves the
            // view.
            if (!FThumbTracking) return;
            target = position / FScale;
            break;
        case scTop:
            target = 0;
            break;
        case scBottom:
            target = extent - client;
            break;
        case scEndScroll:
            return;
    }
    // Line and page steps past either end stop at that end.
    target = Clamp(target, extent - client);
    int dx = 0, dy = 0;
    (horizontal ? dx : dy) = RoundToInt(static_cast<double>(target) - current);
    // A target a fraction of a pixel away from a whole-pixel step still lands on the target.
    if ((horizontal ? dx : dy) == 0 && target != current) {
        (horizontal ? FScrollX : FScrollY) = target;
        ScrollPositionChanged();
        // A move of less than a pixel cannot be shown by shifting pixels, so the whole client is
        // repainted.
        InvalidateClient();
        SendScrollBars();
        return;
    }
    ScrollBy(dx, dy);
}

void TVirtScrollBox::Resize()
{
    UpdateScrollBars();
}

void TVirtScrollBox::Paint(TBitmap32& dest, const TRect& deviceRect, double pixelRatio)
{
    if (dest.Empty()) return;
    // The virtual area in device pixels of dest; only what lies outside it is filled.
    const double r = pixelRatio > 0 && std::isfinite(pixelRatio) ? pixelRatio : 1.0;
    // With a ratio of 2, FScrollX at 10 and deviceRect.Left at 0, the area starts at device pixel
    // -20; an area 100 wide then ends at 180, so every column from 180 on is filled.
    const double left = -FScrollX * r - deviceRect.Left, top = -FScrollY * r - deviceRect.Top;
    const double right = left + FVirtualWidth * r, bottom = top + FVirtualHeight * r;
    const TColor32 color = Color32(FColor);
    for (int y = 0; y < dest.Height(); ++y) {
        TColor32* row = dest.ScanLine(y);
        // A pixel counts as inside only when all of it lies within the area, so an edge pixel that
        // is only partly covered takes the fill colour.
        const bool rowInside = y >= top && y + 1 <= bottom;
        for (int x = 0; x < dest.Width(); ++x)
            if (!(rowInside && x >= left && x + 1 <= right)) row[x] = color;
    }
}

void TVirtScrollBox::InvalidateClient()
{
    if (HasWindow()) FHost->InvalidateAll();
}

#pragma once
// A scrolling view of a virtual area larger than its window: the scroll position and the virtual size in
// pixels, the scroll bars that show them, scrolling by the bars and by code. The window itself belongs to a
// host; without one the box has a client of 0 x 0 pixels and only keeps its numbers.

#include "engine/dtpDocumentHost.h"
#include "platform/Bitmap32.h"
#include "platform/Colors.h"

enum TBorderStyle : uint8_t { bsNone, bsSingle };

class TVirtScrollBox {
public:
    TVirtScrollBox() = default;
    virtual ~TVirtScrollBox() = default;
    TVirtScrollBox(const TVirtScrollBox&) = delete;
    TVirtScrollBox& operator=(const TVirtScrollBox&) = delete;

    // The host stays the caller's; SetHost(nullptr) before it goes away.
    void SetHost(TdtpDocumentHost* host);
    TdtpDocumentHost* Host() const { return FHost; }
    bool HasWindow() const { return FHost && FHost->HasWindow(); }
    int ClientWidth() const;
    int ClientHeight() const;

    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    float ScrollX() const { return FScrollX; }
    float ScrollY() const { return FScrollY; }
    float VirtualWidth() const { return FVirtualWidth; }
    float VirtualHeight() const { return FVirtualHeight; }
    // Scroll-bar units per pixel: bars keep 16-bit positions.
    float Scale() const { return FScale; }
    bool ThumbTracking() const { return FThumbTracking; }
    void SetThumbTracking(bool value) { FThumbTracking = value; }
    int LineStep() const { return FLineStep; }
    void SetLineStep(int value) { FLineStep = value; }

    virtual void SetVirtualRect(float x, float y, float w, float h);
    // Moves by (dx, dy) pixels within the virtual area; dx and dy come back as the movement made.
    void ScrollBy(int& dx, int& dy);
    void UpdateScrollBars();
    void ResetScrollBars();
    // A user action on a scroll bar; position is in scroll-bar units (scPosition, scTrack).
    void HandleScroll(TdtpScrollBarKind bar, TdtpScrollCode code, int position);
    // The host's client size changed.
    virtual void Resize();
    // Paints the device pixels deviceRect of the client (device pixels: client pixels x pixelRatio) into
    // dest, which has deviceRect's size.
    virtual void Paint(TBitmap32& dest, const TRect& deviceRect, double pixelRatio);

    // The scroll bars as last handed to the host.
    const TdtpScrollBarInfo& HorzScrollBar() const { return FHorzBar; }
    const TdtpScrollBarInfo& VertScrollBar() const { return FVertBar; }

protected:
    // After every change of the scroll position.
    virtual void ScrollPositionChanged() {}
    // Before SetHost lets go of the current host, and after it took the new one.
    virtual void HostLeaving() {}
    virtual void HostChanged() {}
    void InvalidateClient();
    void SetScrollPosition(float x, float y) { FScrollX = x, FScrollY = y; }
    void SetVirtualSize(float w, float h) { FVirtualWidth = w, FVirtualHeight = h; }

private:
    void SendScrollBars();
    void ScrollTo(TdtpScrollBarKind bar, float target, int barPosition);

    TdtpDocumentHost* FHost = nullptr;
    bool FAutoScroll = true;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FColor = MakeTColor(0xABABAB);  // the application work space
    float FScrollX = 0;
    float FScrollY = 0;
    float FVirtualWidth = 0;
    float FVirtualHeight = 0;
    float FScale = 1;
    bool FThumbTracking = true;
    int FLineStep = 9;
    TdtpScrollBarInfo FHorzBar;
    TdtpScrollBarInfo FVertBar;
};

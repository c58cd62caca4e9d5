#pragma once
// What the document view needs of the window it is shown in. The engine draws the current page into
// bitmaps and keeps the view's scroll and zoom state; a host (a Qt widget in the program, a fake in tests)
// owns the window: its size, its scroll bars, its pixels on screen, cursors, timers, the clipboard and the
// small pop-ups. All sizes and points are client pixels of the view (logical pixels on a high-density
// screen); DevicePixelRatio says how many device pixels one of them holds.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/InputTypes.h"
#include "engine/RsRuler.h"
#include "platform/Geometry.h"

// One scroll bar as the view wants it shown: a range of Max - Min + Page units, Page of them visible. A bar
// that is not needed stays visible, disabled: a bar that comes and goes would change the client size in
// the middle of a fit.
struct TdtpScrollBarInfo {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Position = 0;
    bool Enabled = false;
    friend bool operator==(const TdtpScrollBarInfo&, const TdtpScrollBarInfo&) = default;
};

// The rulers' view of the document: the unit, the page coordinate (mm) at the viewport's pixel 0 of each
// ruler and the screen scale.
struct TdtpRulerState {
    TRulerUnit Units = ruMilli;
    double OffsetX = 0;
    double OffsetY = 0;
    double ScreenDpm = 0;
    friend bool operator==(const TdtpRulerState&, const TdtpRulerState&) = default;
};

// Scroll bar codes of a user action on a bar (the engine turns them into a target position).
enum TdtpScrollCode : uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll,
};
enum TdtpScrollBarKind : uint8_t { sbHorizontal, sbVertical };

// Standard cursors by the control's identifiers; the document's own ones are TdtpCursor (crRotation,
// crSizeCopy, crDtpCross...).
constexpr int kCrDefault = 0;
constexpr int kCrArrow = -2;
constexpr int kCrIBeam = -4;
constexpr int kCrSizeNESW = -6;
constexpr int kCrSizeNS = -7;
constexpr int kCrSizeNWSE = -8;
constexpr int kCrSizeWE = -9;
constexpr int kCrHourGlass = -11;
constexpr int kCrDrag = -12;
constexpr int kCrNo = -18;
constexpr int kCrHandPoint = -21;
constexpr int kCrSizeAll = -22;
constexpr int kCrAppStart = -19;

class TdtpDocumentHost {
public:
    virtual ~TdtpDocumentHost() = default;

    // ---- Window -------------------------------------------------------------------------------------------
    // False until the window exists (and after it is gone): nothing is invalidated or scrolled then.
    virtual bool HasWindow() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Device pixels per client pixel; the page is rendered at ScreenDpm times this.
    virtual double DevicePixelRatio() const = 0;
    // The screen's logical pixels per inch (the rulers' pixel unit).
    virtual double ScreenPixelsPerInch() const = 0;

    // ---- Pixels on screen -----------------------------------------------------------------------------
    // The page under rect changed: the host renders it again (through the document's PaintPage) and shows it.
    virtual void InvalidateRect(const TRect& rect) = 0;
    virtual void InvalidateAll() = 0;
    // The view moved by (dx, dy) client pixels: the host moves the pixels it has and renders only the strip
    // that came into view.
    virtual void ScrollContents(int dx, int dy) = 0;
    virtual void SetScrollBars(const TdtpScrollBarInfo& horizontal, const TdtpScrollBarInfo& vertical) = 0;

    // ---- Cursor, timers, clock --------------------------------------------------------------------------
    virtual void SetCursor(int cursor) = 0;
    // A timer that calls tick every intervalMs milliseconds on the user-interface thread until stopped;
    // returns its id (never 0). A one-shot timer stops itself after its first tick.
    virtual int StartTimer(int intervalMs, bool singleShot, std::function<void()> tick) = 0;
    virtual void StopTimer(int id) = 0;
    // Milliseconds of a steady clock.
    virtual int64_t NowMs() const = 0;

    // ---- Pop-ups, rulers, clipboard, messages -------------------------------------------------------------
    // A hint window with text, its top-left at the client point; HideHint takes it away.
    virtual void ShowHint(TPoint clientPoint, const std::string& text) = 0;
    virtual void HideHint() = 0;
    virtual void UpdateRulers(const TdtpRulerState& state) = 0;
    virtual std::string ClipboardText() const = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // Data of one MIME type on the clipboard (empty when none).
    virtual std::vector<uint8_t> ClipboardData(const std::string& mimeType) const = 0;
    virtual void SetClipboardData(const std::string& mimeType, const std::vector<uint8_t>& data) = 0;
    virtual void ShowMessage(const std::string& text) = 0;

    // ---- Interaction (filled in by the mouse and keyboard handling and by in-place editing) ---------------
    // Shows only the overlays (handles, outlines, rubber band) again over the page pixels the host keeps.
    virtual void UpdateOverlays(const TRect& rect) { InvalidateRect(rect); }
    // Paints what is invalid now instead of at the next event loop turn.
    virtual void RepaintNow() {}
    // The hair lines of the rulers at a client point; -1 hides one.
    virtual void SetRulerHairLines(int x, int y) {}
    virtual void SetFocus() {}
    // Starts a drag of data of one MIME type out of the view; true when it was dropped somewhere.
    virtual bool StartDrag(const std::string& mimeType, const std::vector<uint8_t>& data) { return false; }
    // The cursor position in client pixels, and whether the given client point is inside the view.
    virtual TPoint CursorPos() const { return {-1, -1}; }
    // Input methods: on while a shape is edited in place; the rectangle is where composition shows.
    virtual void SetInputMethodEnabled(bool enabled) {}
    virtual void SetInputMethodRect(const TRect& rect) {}
    // Asks for a line of text in a small modal pop-up titled caption; false when cancelled.
    virtual bool EditTextPopup(const std::string& caption, std::string& text) { return false; }
    // The same with a box of several lines (Enter starts a new line) when multiLine; text is UTF-8.
    virtual bool EditTextPopup(const std::string& caption, std::string& text, bool multiLine)
    {
        return EditTextPopup(caption, text);
    }
    // Shows a context menu of item captions at a client point; the chosen index, or -1.
    virtual int PopupMenu(TPoint clientPoint, const std::vector<std::string>& items) { return -1; }
};

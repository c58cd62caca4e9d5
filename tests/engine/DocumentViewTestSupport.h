/*
 * The overrides either hand back fields the test sets (client size, pixel ratio, clock, clipboard
 * text) or record calls in fields the test reads back (invalidated rectangles, scrolls, scroll
 * bars, hints, ruler updates, messages). Timers are only stored by id in an ordered map, and
 * nothing fires until the test calls Tick. The view's time-driven code therefore runs in a fixed
 * order at clock values the test chooses. Binary clipboard data is dropped on write and always
 * reads back empty.
 */
#pragma once
// A window for the document view that exists only in memory: a client size set by the test, records of
// what the document asked of it, timers and a clock the test runs by hand.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/dtpDocumentHost.h"

class TFakeDocumentHost : public TdtpDocumentHost {
public:
    struct TTimer {
        int Interval = 0;
        bool SingleShot = false;
        std::function<void()> Tick;
    };

    bool HasWindow() const override { return true; }
    int ClientWidth() const override { return Width; }
    int ClientHeight() const override { return Height; }
    double DevicePixelRatio() const override { return Ratio; }
    double ScreenPixelsPerInch() const override { return 96; }
    void InvalidateRect(const TRect& rect) override { Invalidated.push_back(rect); }
    void InvalidateAll() override { ++InvalidatedAll; }
    void ScrollContents(int dx, int dy) override { Scrolled.push_back({dx, dy}); }
    void SetScrollBars(const TdtpScrollBarInfo& horizontal, const TdtpScrollBarInfo& vertical) override
    {
        Horizontal = horizontal;
        Vertical = vertical;
    }
    void SetCursor(int cursor) override { Cursor = cursor; }
    int StartTimer(int intervalMs, bool singleShot, std::function<void()> tick) override
    {
        // Ids start at 1 and only grow, so a stopped timer's id is never handed out again; the
        // first timer started gets 1.
        Timers[++NextTimer] = {intervalMs, singleShot, std::move(tick)};
        return NextTimer;
    }
    // Stopping an id that is unknown or already stopped erases nothing.
    void StopTimer(int id) override { Timers.erase(id); }
    int64_t NowMs() const override { return Now; }
    void ShowHint(TPoint clientPoint, const std::string& text) override
    {
        HintPoint = clientPoint;
        Hint = text;
    }
    void HideHint() override { Hint.clear(); }
    void UpdateRulers(const TdtpRulerState& state) override
    {
        Rulers = state;
        ++RulerUpdates;
    }
    std::string ClipboardText() const override { return Clipboard; }
    void SetClipboardText(const std::string& text) override { Clipboard = text; }
    std::vector<uint8_t> ClipboardData(const std::string&) const override { return {}; }
    void SetClipboardData(const std::string&, const std::vector<uint8_t>&) override {}
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }

    // Runs every timer whose interval is intervalMs once (the view's 50 ms tick), after moving the clock.
    void Tick(int intervalMs, int64_t advanceMs)
    {
        // The clock moves before any tick runs, so callbacks that read NowMs see the new time:
        // with Now at 1000, Tick(50, 50) runs the 50 ms timers with NowMs() at 1050.
        Now += advanceMs;
        // Due ids are gathered first because a tick may start or stop timers, itself included, and
        // erasing during the walk would break it.
        std::vector<int> due;
        for (const auto& [id, timer] : Timers)
            if (timer.Interval == intervalMs) due.push_back(id);
        for (int id : due) {
            const auto it = Timers.find(id);
            // A tick run earlier in this pass may have stopped this timer; it is then skipped.
            if (it == Timers.end()) continue;
            // The callback is copied out because erasing a single-shot timer destroys the stored
            // function before it could be called.
            const std::function<void()> tick = it->second.Tick;
            if (it->second.SingleShot) Timers.erase(it);
            tick();
        }
    }

    int Width = 1000;
    int Height = 700;
    double Ratio = 1;
    std::vector<TRect> Invalidated;
    int InvalidatedAll = 0;
    std::vector<TPoint> Scrolled;
    TdtpScrollBarInfo Horizontal, Vertical;
    int Cursor = 0;
    std::map<int, TTimer> Timers;
    // The last id handed out; 0 while no timer has been started.
    int NextTimer = 0;
    int64_t Now = 1000;
    TPoint HintPoint;
    std::string Hint;
    TdtpRulerState Rulers;
    int RulerUpdates = 0;
    std::string Clipboard;
    std::vector<std::string> Messages;
};

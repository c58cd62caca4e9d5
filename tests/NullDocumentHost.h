#pragma once
// A window for a document that shows nothing: every host call is answered and ignored, with a fixed client
// size. Benchmarks and drawing sheets use it as it is or override the calls they watch.

#include <functional>
#include <string>
#include <vector>

#include "engine/dtpDocumentHost.h"

class TNullDocumentHost : public TdtpDocumentHost {
public:
    TNullDocumentHost(int clientWidth, int clientHeight) : FWidth(clientWidth), FHeight(clientHeight) {}

    bool HasWindow() const override { return true; }
    int ClientWidth() const override { return FWidth; }
    int ClientHeight() const override { return FHeight; }
    double DevicePixelRatio() const override { return 1; }
    double ScreenPixelsPerInch() const override { return 96; }
    void InvalidateRect(const TRect&) override {}
    void InvalidateAll() override {}
    void ScrollContents(int, int) override {}
    void SetScrollBars(const TdtpScrollBarInfo&, const TdtpScrollBarInfo&) override {}
    void SetCursor(int) override {}
    int StartTimer(int, bool, std::function<void()>) override { return 1; }
    void StopTimer(int) override {}
    int64_t NowMs() const override { return 0; }
    void ShowHint(TPoint, const std::string&) override {}
    void HideHint() override {}
    void UpdateRulers(const TdtpRulerState&) override {}
    std::string ClipboardText() const override { return {}; }
    void SetClipboardText(const std::string&) override {}
    std::vector<uint8_t> ClipboardData(const std::string&) const override { return {}; }
    void SetClipboardData(const std::string&, const std::vector<uint8_t>&) override {}
    void ShowMessage(const std::string&) override {}

private:
    int FWidth;
    int FHeight;
};

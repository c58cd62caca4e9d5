/*
 * Picks a screen colour for the colour picker bar or the canvas toolbar, using the shared state in
 * ctx.State.ScreenPicker. When the screen can be sampled, StartPick arms the state and disables
 * the picker button. Each PickTimerTick then averages a square around the cursor into the bar's
 * hidden RGB sliders. EndPick reads those sliders and passes the colour to the bar's change
 * routine, as a user's choice would. Without sampling, the desktop's one-shot picker is asked
 * instead, and when neither is available a message is shown.
 */
#include "editor/commands/ColorPicker.h"

#include <charconv>
#include <string>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/Guarded.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/ShapeKinds.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using N = std::string_view;

// The hidden sliders that hold a bar's last colour, red, green and blue.
struct TBarSliders {
    // The names of one bar's three slider controls.
    N R, G, B;
};
constexpr TBarSliders kSliders[] = {{ctl::TrackR, ctl::TrackG, ctl::TrackB},
                                    {ctl::TrackR1, ctl::TrackG1, ctl::TrackB1}};

const TBarSliders& SlidersOf(int target)
{
    // Any target other than the canvas toolbar uses the first set.
    return kSliders[target == kCanvasToolBar ? 1 : 0];
}

TColor ToTColor(TScreenRgb rgb)
{
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

void SetSliders(TEditorContext& ctx, int target, TScreenRgb rgb)
{
    const TBarSliders& s = SlidersOf(target);
    // Each channel is masked to a byte: 0x336699 sets the sliders to 51, 102 and 153.
    ctx.Frames.ApplyStates(TFrameStates{{.Name = std::string(s.R), .Value = int((rgb >> 16) & 0xFF)},
                                        {.Name = std::string(s.G), .Value = int((rgb >> 8) & 0xFF)},
                                        {.Name = std::string(s.B), .Value = int(rgb & 0xFF)}});
}

TColor SlidersColor(TEditorContext& ctx, int target)
{
    const TBarSliders& s = SlidersOf(target);
    // Each slider's integer is truncated to its low byte.
    const auto byte = [&](N name) { return static_cast<uint8_t>(ctx.Frames.Value(name).toInt()); };
    return RGB(byte(s.R), byte(s.G), byte(s.B));
}

// The bar's colour button shows the colour and its change routine runs, as a user's choice would.
void SendColor(TEditorContext& ctx, int target, TColor color)
{
    // Targets other than the two bars get nothing.
    if (target == kColorPickerBar) {
        ctx.Frames.SetValue(ctl::cpbPicker, ColorStateValue(color));
        cpbPickerChange(ctx, color);
    } else if (target == kCanvasToolBar) {
        ctx.Frames.SetValue(ctl::cpbPicker1, ColorStateValue(color));
        cpbPicker1Change(ctx, color);
    }
}

// The desktop picks the colour; only its answer changes anything.
void PickThroughDesktop(TEditorContext& ctx, int target)
{
    // The callback may run after this returns and uses context then, so the context must still
    // exist when the desktop answers.
    TEditorContext* context = &ctx;
    ctx.Services.Screen().PickOne([context, target](std::optional<TScreenRgb> picked) {
        if (!picked) return;
        Guarded("colour picked by the desktop", [&] {
            TScreenPickerState& picker = context->State.ScreenPicker;
            // A desktop pick is stored as a single-pixel sample.
            picker.SampleSize = 1;
            picker.SampleBitmap.assign(1, *picked);
            SetSliders(*context, target, *picked);
            SendColor(*context, target, ToTColor(*picked));
        });
    });
}

void StartPick(TEditorContext& ctx, int target)
{
    TScreenSource& screen = ctx.Services.Screen();
    // A second start while a pick is running is ignored.
    if (ctx.State.ScreenPicker.Picking) return;
    // Sampling is preferred; the one-shot picker is used only when sampling is unavailable.
    if (!screen.CanSample()) {
        if (screen.CanPickOne())
            PickThroughDesktop(ctx, target);
        else
            ctx.Services.MessageDlg(kNoScreenPickingMessage, mtInformation, mbOK);
        return;
    }
    TScreenPickerState& picker = ctx.State.ScreenPicker;
    picker.PickTarget = target;
    picker.Picking = true;
    // The picker button stays disabled for either target until EndPick enables it again.
    ctx.Frames.EnableCommand(ctl::bColorPicker, false);
    picker.ScreenOpen = true;
    TSettingsStore store;
    // The method is read on every start. Method 1 gives a size of 3 and a zeroed bitmap of 9
    // pixels.
    picker.PickMethod = ReadPickMethod(store);
    picker.SampleSize = SampleSizeOf(picker.PickMethod);
    picker.SampleBitmap.assign(static_cast<size_t>(picker.SampleSize * picker.SampleSize), 0);
}

}  // namespace

uint8_t ReadPickMethod(TSettingsStore& store)
{
    const std::string text = store.ReadString(ColorPickerKey, ColorPickerMethodValue);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a non-number or trailing characters such as "2x" store "0" and give method 0.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        store.WriteString(ColorPickerKey, ColorPickerMethodValue, "0");
        return 0;
    }
    // Only the low byte is kept: "258" gives 2 and "-1" gives 255.
    return static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFF);
}

int SampleSizeOf(uint8_t method)
{
    switch (method) {
        case 0:
            return 1;
        case 1:
            return 3;
        case 2:
            return 5;
        // Any other method gives 0, and PickTimerTick then samples nothing and returns 0.
        default:
            return 0;
    }
}

TScreenRgb MeanColor(std::span<const TScreenRgb> pixels)
{
    // Sums are 64-bit and each channel's mean is truncated: blue values of 16 and 17 average to
    // 16.
    if (pixels.empty()) return 0;
    uint64_t r = 0, g = 0, b = 0;
    for (TScreenRgb p : pixels) {
        r += (p >> 16) & 0xFF;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
    const uint64_t n = pixels.size();
    return static_cast<TScreenRgb>((r / n) << 16 | (g / n) << 8 | (b / n));
}

void CreateCaptureBitmap(TEditorContext& ctx)
{
    // Resets every picker field to its default.
    ctx.State.ScreenPicker = TScreenPickerState{};
}

void SetScreenPickerModeOff(TEditorContext& ctx)
{
    // Leaves ScreenOpen set and the picker button as it is.
    ctx.State.ScreenPicker.Picking = false;
    ctx.State.ScreenPicker.PickTarget = 0;
}

void bColorPickerClick(TEditorContext& ctx)
{
    StartPick(ctx, kColorPickerBar);
}

void btncolPickerClick(TEditorContext& ctx)
{
    StartPick(ctx, kCanvasToolBar);
}

TScreenRgb PickTimerTick(TEditorContext& ctx, int target)
{
    TScreenPickerState& picker = ctx.State.ScreenPicker;
    if (!picker.ScreenOpen) return 0;
    TScreenSource& screen = ctx.Services.Screen();
    TScreenRgb color = 0;
    // With a sample size of 0, the colour stays 0.
    if (picker.SampleSize > 0) {
        picker.SampleBitmap = screen.Sample(screen.CursorPos(), picker.SampleSize);
        color = MeanColor(picker.SampleBitmap);
    }
    // The colour is returned whether or not a pick is running, but the sliders change only during
    // a pick.
    if (picker.Picking) SetSliders(ctx, target, color);
    return color;
}

bool EndPick(TEditorContext& ctx)
{
    TScreenPickerState& picker = ctx.State.ScreenPicker;
    if (!picker.Picking) return false;
    picker.Picking = false;
    ctx.Frames.EnableCommand(ctl::bColorPicker, true);
    // The colour comes from the sliders that the last tick wrote; the screen is not sampled again.
    const TColor color = SlidersColor(ctx, picker.PickTarget);
    SendColor(ctx, picker.PickTarget, color);
    return true;
}

void cpbPickerChange(TEditorContext& ctx, TColor color)
{
    const TdtpDocument& document = ctx.FDocument;
    // Only the first selected shape decides: a polygon takes a fill colour and the shape panel's
    // fill button shows it, while every other case sets the selection colour.
    const TdtpShape* first = document.CurrentPage() != nullptr && document.SelectedCount() > 0
                                 ? document.SelectedShape(0)
                                 : nullptr;
    if (IsA<TdtpPolygonShape>(first)) {
        SetSelectionFillColor(ctx, color);
        ctx.Frames.SetValue(ctl::CpbshapesFillColor, ColorStateValue(color));
    } else {
        SetSelectionColor(ctx, color);
    }
}

void cpbPicker1Change(TEditorContext& ctx, TColor color)
{
    // Without a current page, the colour is dropped.
    if (TdtpPage* page = ctx.FDocument.CurrentPage()) page->ChoosePageColor(color);
}

void cpbWindowColorChange(TEditorContext& ctx, TColor color)
{
    ctx.FDocument.SetColor(color);
}

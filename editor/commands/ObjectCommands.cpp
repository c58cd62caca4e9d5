#include "editor/commands/ObjectCommands.h"

#include <charconv>
#include <optional>
#include <algorithm>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/Guarded.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/dtpShape.h"
#include "platform/Rounding.h"

namespace {

using N = std::string_view;

constexpr N kOpacitySliders[] = {ctl::tbarOpacity,        ctl::tbarTextopacity,   ctl::tbarOpacitygeneral,
                                 ctl::tbarObjectOPacity3, ctl::tbarOpacityCommon, ctl::XTBImageOpacity,
                                 ctl::XTBObjectOpacity,   ctl::XTBShapesOpacity,  ctl::XTBAdvTPOpacity,
                                 ctl::XTBShadowOpacity};
constexpr N kWidthShown[] = {ctl::XTBShapesWidth, ctl::XTBObjectWidth, ctl::tbarScaleWidth, ctl::spinAlWidth};
constexpr N kHeightShown[] = {ctl::XTBShapesHeight, ctl::XTBObjectHeight, ctl::tbarScaleHeight,
                              ctl::spinAlHeight};

void Show(TFrameStates& states, std::span<const N> names, int value)
{
    for (N name : names) states.push_back({.Name = std::string(name), .Value = value});
}

// One side of the cascade: the selection takes size, its controls show it, and the other side's controls
// show the first selected shape's other side rounded. They only show it: applying the rounded number again
// would move the side the user set (aspect 3, width 80: height 26.67 applied as 27 gives width 81).
void ApplySide(TEditorContext& ctx, int size, bool width)
{
    width ? SetSelectionWidth(ctx, size) : SetSelectionHeight(ctx, size);
    TFrameStates states;
    Show(states, width ? kWidthShown : kHeightShown, size);
    const std::vector<TdtpShape*> shapes = SelectedShapes(ctx.FDocument);
    if (!shapes.empty()) {
        const TdtpShape& first = *shapes.front();
        Show(states, width ? kHeightShown : kWidthShown,
             RoundToInt(width ? first.DocHeight() : first.DocWidth()));
    }
    ctx.Frames.ApplyStates(states);
}

}  // namespace

TUserAction::TUserAction(TEditorContext& ctx, bool repaintWithin)
    : FContext(ctx), FRepaintWithin(repaintWithin)
{
    FContext.FDocument.BeginUndo();
    // The group's update lock would hold every repaint until the drag ends.
    if (FRepaintWithin) FContext.FDocument.EndUpdate();
}

TUserAction::~TUserAction()
{
    if (FRepaintWithin) FContext.FDocument.BeginUpdate();
    FContext.FDocument.EndUndo();
}

void RunUserAction(TEditorContext& ctx, const char* where, const std::function<void()>& action, bool ownGroup)
{
    Guarded(where, [&] {
        std::optional<TUserAction> group;
        if (ownGroup) group.emplace(ctx);
        action();
    });
}

int DialNumber(int position)
{
    return position < 180 ? position + 180 : position - 180;
}

int DialPositionOfNumber(int number)
{
    return number >= 180 ? number - 180 : number + 180;
}

std::optional<int> EditEnterValue(const std::string& text, int min, int max)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end) return std::nullopt;
    // A whole number too long for an int lies beyond one end of every range.
    if (error == std::errc::result_out_of_range) return text.front() == '-' ? min : max;
    if (error != std::errc{}) return std::nullopt;
    // A number beyond the range takes the nearer end: 0 typed for a star's edges means the fewest, never the
    // most.
    return std::clamp(value, min, max);
}

void ApplySelectionWidth(TEditorContext& ctx, int width)
{
    ApplySide(ctx, width, true);
}

void ApplySelectionHeight(TEditorContext& ctx, int height)
{
    ApplySide(ctx, height, false);
}

void applyOpacity(TEditorContext& ctx, int alpha)
{
    SetSelectionOpacity(ctx, alpha);
    TFrameStates states;
    Show(states, kOpacitySliders, alpha);
    ctx.Frames.ApplyStates(states);
}

void ApplySpinPosition(TEditorContext& ctx)
{
    SetSelectionPosition(ctx, ctx.Frames.Value(ctl::spinAlLeft).toInt(),
                         ctx.Frames.Value(ctl::spinAlTop).toInt());
}

void DuplicateSelectionByClipboard(TEditorContext& ctx)
{
    if (SelectedShapes(ctx.FDocument).empty()) return;
    ctx.FDocument.Copy();
    ctx.FDocument.Paste();
}

void DeleteSelectedShapes(TEditorContext& ctx)
{
    if (SelectedShapes(ctx.FDocument).empty()) return;
    ctx.FDocument.DeleteSelection();
}

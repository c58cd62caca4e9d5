/*
 * Works out which ribbon bars, Advanced Tools containers and colour bars to show for the first
 * selected shape, and hands them to the window as lists of frame states. SyncRibbonToSelection is
 * the entry point. It picks by shape kind, hides the format bars that do not fit, passes text and
 * polygon shapes to LayoutTextTools and LayoutShapeTools, and leaves one colour bar visible at its
 * own width. Those layouts name containers by their 1-based position in kContainers. States go out
 * in several ApplyStates batches, and each batch sets what it names, so the order of the batches
 * decides what a control ends up showing.
 */
#include "editor/commands/RibbonLayout.h"

#include <string>
#include <vector>

#include "editor/commands/PanelNames.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/ShapeKinds.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpFreehandShape.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using N = std::string_view;

// The Advanced Tools containers in flag order: the container numbered n in a layout row is entry
// n-1 here, so reordering this list changes every row in LayoutShapeTools, LayoutTextTools and
// SyncRibbonToSelection.
constexpr N kContainers[] = {
    frames::ContainerpreAsRatio, frames::ContainerDuplicate,    frames::ContainerRotate,
    frames::Containerfilp,       frames::ContainerOpacity,      frames::containerPolFill,
    frames::ContainerPolOutLine, frames::ContainerStar,         frames::ContainerRect,
    frames::ContainerLine,       frames::ContainerAdvpale,      frames::containerCommTextPro,
    frames::ContainerTextPro,    frames::ContainertextOutlilne, frames::ContainerWavyText,
    frames::ContainerRorate};

// Gallery item captions by position; ShapesGalleryState copies at most kGalleryImages of them.
constexpr const char* kGalleryCaptions[] = {"Rectangle", "Rounded", "Line",      "Ellipse", "Triangle",
                                            "Pentagon",  "Star",    "Trapezoid", "Rhombus", "Custom"};
// The gallery's image list: one picture per shape it inserts.
constexpr int kGalleryImages = 10;
// The text style list's image list: one picture per text style.
constexpr int kTextStyleImages = 6;

// The colour bars; a colour choice shows one of them and hides the others.
constexpr N kColorBars[] = {frames::AdvToolBarSolid,    frames::AdvToolBarSolid2,
                            frames::AdvToolBarHSlight,  frames::AdvToolBarPiture,
                            frames::AdvToolBarGradient, frames::AdvToolBarBrightness,
                            frames::AdvToolBarCPicker};
// The three format bars; at most one of them fits a given selection kind.
constexpr N kFormatBars[] = {frames::AdvFormatShape, frames::AdvFormatObject, frames::AdvFormatText};
// Effect bars that ResetRibbonState hides on every reset and page change.
constexpr N kHiddenEffectBars[] = {frames::AdvToolBarEmbossTool, frames::AdvToolBarBlurTools,
                                   frames::AdvToolBarFrameTool, frames::AdvToolBarMaskTools,
                                   frames::AdvToolBarSepiaTool};

// Widths given to each bar when it is the one shown; a bar with no width set here keeps its
// current one.
constexpr int kSolidWidth = 430;
constexpr int kSolid2Width = 605;
constexpr int kHSLWidth = 490;
constexpr int kPictureWidth = 650;
constexpr int kGradientWidth = 880;
constexpr int kBrightnessWidth = 455;
constexpr int kColorPickerWidth = 205;
constexpr int kShadowToolWidth = 885;
constexpr int kObjectToolsWidth = 445;

// A state that sets only the visibility of one named control.
TFrameState Shown(N name, bool visible)
{
    return {.Name = std::string(name), .Visible = visible};
}

// Appends one visibility state per name, in the order given.
void Show(TFrameStates& states, std::span<const N> names, bool visible)
{
    for (N name : names) states.push_back(Shown(name, visible));
}

// The Circle Angle slider and the number beside it come, go and grey together.
constexpr N kCircleAngle[] = {ctl::XTBCircleAngle, ctl::txtAdvCircleAngle};

void EnableCircleAngle(TFrameStates& states, bool enabled)
{
    for (N name : kCircleAngle) states.push_back({.Name = std::string(name), .Enabled = enabled});
}

// Hides every other colour bar before showing bar with its width, so exactly one of kColorBars
// ends up visible.
void ShowOnlyColorBar(TFrameStates& states, N bar, int width)
{
    for (N name : kColorBars)
        if (name != bar) states.push_back(Shown(name, false));
    states.push_back({.Name = std::string(bar), .Visible = true, .Width = width});
}

// Applies the one-colour-bar choice at once, for the menu handlers that change nothing else.
void ShowOnlyColorBar(TEditorContext& ctx, N bar, int width)
{
    TFrameStates states;
    ShowOnlyColorBar(states, bar, width);
    ctx.Frames.ApplyStates(states);
}

// Null when there is no page or nothing is selected; otherwise the selection's first shape, which
// is the one the ribbon follows.
TdtpShape* FirstSelected(const TdtpDocument& document)
{
    return document.CurrentPage() != nullptr && document.SelectedCount() > 0 ? document.SelectedShape(0)
                                                                             : nullptr;
}

// The polygon classes each with its containers; later rows win, as each test overrides the one before.
struct TShapeRow {
    // Predicate over the shape's kind, called with the editor's panel shape.
    bool (*Matches)(const TdtpShape*);
    std::initializer_list<int> Containers;
};

// Polygon kinds that get only the common containers 1 to 7, with no Star, Rect or Line container.
bool IsPlainPolygon(const TdtpShape* shape)
{
    return IsA<TdtpEllipseShape>(shape) || IsA<TdtpRectangleShape>(shape) || IsA<TdtpTriangleShape>(shape) ||
           IsA<TdtpPentagonShape>(shape) || IsA<TdtpTrapezoidShape>(shape) || IsA<TdtpRhombusShape>(shape) ||
           IsA<TdtpFreehandShape>(shape);
}

// Each ribbon page by its index: whether it has tools that act on the selected shapes. Home has the format
// bars, Color the colour and effect bars, Canvas the Clipboard and Arrange bars.
constexpr bool kPagesWithSelectionTools[] = {true, true, true};

// Any page index outside the table, such as -1 or 3, counts as having no selection tools; all
// three listed pages have them.
bool PageHasSelectionTools(int page)
{
    return page >= 0 && page < static_cast<int>(std::size(kPagesWithSelectionTools)) &&
           kPagesWithSelectionTools[page];
}

// A text class matched by its exact class name, not by inheritance, with the containers it shows.
struct TTextRow {
    const char* ClassName;
    std::initializer_list<int> Containers;
};

}  // namespace

// Turns 1-based container numbers into flags: {1, 5} sets flags 0 and 4. A number of 0 or above
// the flag count makes at() throw std::out_of_range.
TAdvancedToolsFlags AdvancedToolsFlags(std::initializer_list<int> containers)
{
    TAdvancedToolsFlags flags{};
    for (int container : containers) flags.at(static_cast<size_t>(container - 1)) = true;
    return flags;
}

std::span<const std::string_view> AdvancedToolsContainers()
{
    return kContainers;
}

std::span<const char* const> ShapesGalleryCaptions()
{
    return kGalleryCaptions;
}

// Sets every flagged container visible and every other one hidden, so a layout replaces the
// previous one entirely.
void LayoutAdvancedTools(TEditorContext& ctx, const TAdvancedToolsFlags& flags)
{
    TFrameStates states;
    for (size_t i = 0; i < flags.size(); ++i) states.push_back(Shown(kContainers[i], flags[i]));
    ctx.Frames.ApplyStates(states);
}

void LayoutShapeTools(TEditorContext& ctx)
{
    TEditorState& state = ctx.State;
    ctx.Frames.ShowFrame(frames::ScrollBoxRight, true);
    // A panel shape that is no longer selected is dropped, and the first selected shape replaces
    // it, so the layout follows the current selection.
    if (state.FPanelShape != nullptr && !state.FPanelShape->Selected()) state.FPanelShape = nullptr;
    if (TdtpShape* first = FirstSelected(ctx.FDocument)) state.FPanelShape = first;
    // A line, for example, gets containers 1 to 7 and 10: ratio, duplicate, rotate, flip, opacity,
    // fill, outline and the Line container.
    static const TShapeRow rows[] = {
        {IsA<TdtpLineShape>, {1, 2, 3, 4, 5, 6, 7, 10}},
        {IsA<TdtpStarShape>, {1, 2, 3, 4, 5, 6, 7, 8}},
        {IsA<TdtpRoundRectShape>, {1, 2, 3, 4, 5, 6, 7, 9}},
        {IsPlainPolygon, {1, 2, 3, 4, 5, 6, 7}},
    };
    // When no row matches, the containers keep whatever layout they had before.
    const TShapeRow* chosen = nullptr;
    for (const TShapeRow& row : rows)
        if (row.Matches(state.FPanelShape)) chosen = &row;
    if (chosen != nullptr) LayoutAdvancedTools(ctx, AdvancedToolsFlags(chosen->Containers));
}

// Only shows and hides text controls; the caller applies its own text defaults first, and the
// states here override them.
void LayoutTextTools(TEditorContext& ctx)
{
    TdtpShape* first = FirstSelected(ctx.FDocument);
    if (first == nullptr) return;
    // The shape's own class decides both the control states and the container row; a class not
    // listed in rows leaves the containers unchanged.
    const std::string_view own = first->ClassName();
    TFrameStates states;
    // Plain text hides the circle angle pair the caller has just shown, and hides the text format
    // bar too.
    if (own == "TdtpTextShape") {
        Show(states, kCircleAngle, false);
        Show(states, std::initializer_list<N>{ctl::Label36, frames::AdvFormatText}, false);
    } else if (own == "TdtpMemoShape") {
        states.push_back(Shown(ctl::CbWordWrap, true));
        EnableCircleAngle(states, false);
        states.push_back(Shown(frames::AdvFormatText, false));
    } else {
        // Of the remaining text kinds, only curved text can use the circle angle.
        EnableCircleAngle(states, own == "TdtpCurvedText");
    }
    ctx.Frames.ApplyStates(states);
    // Wavy text is the only kind with container 15, the Wavy Text container; curved, projective,
    // outline and wavy text all add 14 and 16.
    static const TTextRow rows[] = {
        {"TdtpTextShape", {3, 4, 5, 12, 13}},
        {"TdtpMemoShape", {3, 4, 5, 12, 13}},
        {"TdtpCurvedText", {3, 4, 5, 12, 13, 14, 16}},
        {"TdtpProjectiveText", {3, 4, 5, 12, 13, 14, 16}},
        {"TdtpWavyText", {3, 4, 5, 12, 13, 14, 15, 16}},
        {"TdtpOutLineText", {3, 4, 5, 12, 13, 14, 16}},
    };
    for (const TTextRow& row : rows)
        if (own == row.ClassName) LayoutAdvancedTools(ctx, AdvancedToolsFlags(row.Containers));
}

// With nothing selected, the right scroll box and the format bars are hidden and the plain solid
// colour bar comes back.
void SyncRibbonToSelection(TEditorContext& ctx)
{
    TdtpShape* first = FirstSelected(ctx.FDocument);
    TFrameStates states;
    if (first == nullptr) {
        states.push_back(Shown(frames::ScrollBoxRight, false));
        ShowOnlyColorBar(states, frames::AdvToolBarSolid, kSolidWidth);
        states.push_back(Shown(frames::AdvToolBarShadowTool, true));
        states.push_back({.Name = std::string(ctl::XiTrackBar1), .Value = 1});
        Show(states, kFormatBars, false);
        ctx.Frames.ApplyStates(states);
        return;
    }
    // These are applied before any page change below, because that change resets the ribbon
    // through AdvToolBarPagerChange.
    Show(states,
         std::initializer_list<N>{frames::AdvToolBarGradient, frames::AdvToolBarShadowTool,
                                  frames::ScrollBoxRight},
         true);
    ctx.Frames.ApplyStates(states);
    states.clear();
    // The person stays on the page they chose wherever it has tools for the selection: a click aimed at its
    // next control must not land on another page's.
    if (!PageHasSelectionTools(ctx.Frames.Value(frames::AdvToolBarPager).toInt())) ShowRibbonPage(ctx, 0);
    // The text defaults are applied before LayoutTextTools so that its per-class choices, such as
    // hiding the circle angle for plain text, take effect last.
    if (IsExactlyOneOf(first, kTextKinds)) {
        Show(states,
             std::initializer_list<N>{frames::AdvFormatShape, frames::AdvFormatObject, ctl::CbWordWrap},
             false);
        Show(states, kCircleAngle, true);
        states.push_back(Shown(ctl::Label36, true));
        ctx.Frames.ApplyStates(states);
        states.clear();
        LayoutTextTools(ctx);
        ShowOnlyColorBar(states, frames::AdvToolBarSolid, kSolidWidth);
    } else if (IsA<TdtpPolygonShape>(first)) {
        Show(states, std::initializer_list<N>{frames::AdvFormatObject, frames::AdvFormatText}, false);
        // Start-up hides the Shape Tools bar; a polygon is what it is for, so it shows it again.
        states.push_back(Shown(frames::AdvFormatShape, true));
        ctx.Frames.ApplyStates(states);
        states.clear();
        LayoutShapeTools(ctx);
        ShowOnlyColorBar(states, frames::AdvToolBarSolid2, kSolid2Width);
    } else if (IsExactlyOneOf(first, kRibbonPictureKinds)) {
        states.push_back(Shown(frames::AdvFormatShape, false));
        // Start-up hides the Object Tools bar; a picture is what it is for, so it shows it again.
        states.push_back(
            {.Name = std::string(frames::AdvFormatObject), .Visible = true, .Width = kObjectToolsWidth});
        ctx.Frames.ApplyStates(states);
        states.clear();
        LayoutAdvancedTools(ctx, AdvancedToolsFlags({1, 2, 3, 4, 5, 11}));
        ShowOnlyColorBar(states, frames::AdvToolBarHSlight, kHSLWidth);
    }
    // For a shape of none of the three kinds, the states list is empty here and the format bars
    // stay as they were.
    ctx.Frames.ApplyStates(states);
}

namespace {

// The shapes gallery with one item per shape it inserts.
TFrameState ShapesGalleryState()
{
    // Ten items, one per gallery image; the min guard leaves an item empty if there were fewer
    // captions than images.
    std::vector<std::string> items(kGalleryImages);
    for (size_t i = 0; i < items.size() && i < std::size(kGalleryCaptions); ++i)
        items[i] = kGalleryCaptions[i];
    return {.Name = std::string(frames::LvShapesList), .Items = std::move(items)};
}

}  // namespace

void FillShapesGallery(TEditorContext& ctx)
{
    ctx.Frames.Apply(ShapesGalleryState());
}

// Hides the effect bars, the page control, the text style list and the concept panel, shows the
// shadow bar at its width, and refills the shapes gallery, all in one batch.
void ResetRibbonState(TEditorContext& ctx)
{
    TFrameStates states;
    Show(states, kHiddenEffectBars, false);
    states.push_back(
        {.Name = std::string(frames::AdvToolBarShadowTool), .Visible = true, .Width = kShadowToolWidth});
    Show(states,
         std::initializer_list<N>{frames::AdvPageControl1, frames::ListViewText, frames::ConceptInfoPanel},
         false);
    states.push_back(ShapesGalleryState());
    // The effect panel is built inside Panel2 and fills it; it never moves.
    ctx.Frames.ApplyStates(states);
}

// Because of this early return, choosing the page already shown neither resets the ribbon nor
// re-syncs the panels.
void ShowRibbonPage(TEditorContext& ctx, int page)
{
    // The pager's handler runs for a change of page only; setting the page runs no handler by itself.
    if (ctx.Frames.Value(frames::AdvToolBarPager).toInt() == page) return;
    ctx.Frames.SetValue(frames::AdvToolBarPager, page);
    AdvToolBarPagerChange(ctx);
}

// ---- Handlers ---------------------------------------------------------------------------------------------

void AdvToolBarPagerChange(TEditorContext& ctx)
{
    // The reset runs first, so the panels that follow the focused shape are filled into a ribbon
    // already restored to its neutral state.
    ResetRibbonState(ctx);
    TdtpShape* focused = ctx.FDocument.GetFocusedShape();
    PanelsFollowShape(ctx, focused);
}

void FormMouseDown(TEditorContext& ctx)
{
    ResetRibbonState(ctx);
}

void RightDockAutoHideChanged(TEditorContext& ctx)
{
    TdtpShape* focused = ctx.FDocument.GetFocusedShape();
    PanelsFollowShape(ctx, focused);
}

void AdvToolBarLayersOptionClick(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::DockPanelRight1, true);
}

// A toggle: a second click hides the list, and each showing refills it with six items named
// "shape1" to "shape6".
void AdvToolBarTextOptionClick(TEditorContext& ctx)
{
    if (ctx.Frames.FrameVisible(frames::ListViewText)) {
        ctx.Frames.ShowFrame(frames::ListViewText, false);
        return;
    }
    std::vector<std::string> items;
    for (int i = 0; i < kTextStyleImages; ++i) items.push_back("shape" + std::to_string(i + 1));
    ctx.Frames.Apply({.Name = std::string(frames::ListViewText), .Items = std::move(items), .Visible = true});
}

void AdvFormatShapeOptionClick(TEditorContext& ctx)
{
    ctx.Frames.ApplyStates(
        TFrameStates{Shown(frames::ScrollBoxRight, true), Shown(frames::dockPanelRight3, true)});
}

void AdvToolBarToolsOptionClick(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::dockPanelRight3, true);
}

void dockpanelLeft1Close(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::ConceptInfoPanel, false);
}

// A polygon gets the wider second solid bar, the same choice SyncRibbonToSelection makes for
// polygons.
void ColorMenuSolidClick(TEditorContext& ctx)
{
    if (IsA<TdtpPolygonShape>(FirstSelected(ctx.FDocument)))
        ShowOnlyColorBar(ctx, frames::AdvToolBarSolid2, kSolid2Width);
    else
        ShowOnlyColorBar(ctx, frames::AdvToolBarSolid, kSolidWidth);
}

void ColorMenuHSLClick(TEditorContext& ctx)
{
    ShowOnlyColorBar(ctx, frames::AdvToolBarHSlight, kHSLWidth);
}

void ColorMenuPictureClick(TEditorContext& ctx)
{
    ShowOnlyColorBar(ctx, frames::AdvToolBarPiture, kPictureWidth);
}

void ColorMenuGradientClick(TEditorContext& ctx)
{
    ShowOnlyColorBar(ctx, frames::AdvToolBarGradient, kGradientWidth);
}

void ColorMenuBrightnessClick(TEditorContext& ctx)
{
    ShowOnlyColorBar(ctx, frames::AdvToolBarBrightness, kBrightnessWidth);
}

void ColorPicker1Click(TEditorContext& ctx)
{
    ShowOnlyColorBar(ctx, frames::AdvToolBarCPicker, kColorPickerWidth);
}

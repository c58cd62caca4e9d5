/*
 * Applies the values of the editor's panels to every selected shape. Each setter goes through
 * ForSelection, which makes its guard's checks, reads the selection once and runs the change
 * inside a TSelectionBatch; ForSelected narrows this to one shape class, ForSlotEffect to the
 * effect at one fixed slot, and PreviewSlotEffect also switches that effect on. The batch shows a
 * wait cursor and, when allowed, groups the changes into one undo step and one repaint. Effect and
 * fill routines record the slot they touched in PreviewPending and PreviewEffectSlot, which
 * leaveEffectEditing reads later.
 */
#include "editor/commands/unitLibSelection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/Guarded.h"
#include "editor/frame/ShapeKinds.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpMaskEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"

// ---- The batch ------------------------------------------------------------------------------------------

namespace {

// Counts all shapes of the document, not only the selected ones; while UpdatingControls is set no
// undo group is opened.
bool TakesUndoGroup(TEditorContext& ctx)
{
    return !ctx.State.UpdatingControls && ctx.FDocument.ShapeCount() >= 2;
}

}  // namespace

// FGrouped is decided once, so the destructor closes exactly what was opened here even if the
// state changes during the batch.
TSelectionBatch::TSelectionBatch(TEditorContext& ctx, bool syncOff)
    : FContext(ctx), FGrouped(TakesUndoGroup(ctx))
{
    // The flag hold is a member, destroyed after the destructor's body, which is what brings
    // SelectionSyncOn back only after EndUndo and EndUpdate.
    if (syncOff) FSyncOff.emplace(ctx.State.SelectionSyncOn, false);
    // Pushed for every batch, grouped or not, and popped in every destructor.
    FContext.Services.PushWaitCursor();
    if (!FGrouped) return;
    // Update lock first and undo group second, the reverse of the order in which the destructor
    // closes them.
    FContext.FDocument.BeginUpdate();
    FContext.FDocument.BeginUndo();
}

// The undo group closes before the update lock, so the one repaint shows the finished group. SelectionSyncOn
// comes back on after both, when the document's events of the command have arrived.
// A failure of the closing repaint is logged: a destructor cannot pass it on.
TSelectionBatch::~TSelectionBatch()
{
    if (FGrouped) {
        FContext.FDocument.EndUndo();
        Guarded("selection batch", [this] { FContext.FDocument.EndUpdate(); });
    }
    FContext.Services.PopWaitCursor();
}

std::vector<TdtpShape*> SelectedShapes(const TdtpDocument& document)
{
    // Shapes come in the document's index order; an empty vector means nothing is selected.
    std::vector<TdtpShape*> shapes;
    for (int i = 0; i < document.ShapeCount(); ++i)
        if (TdtpShape* shape = document.GetShape(i); shape->Selected()) shapes.push_back(shape);
    return shapes;
}

// ---- The standard pattern ---------------------------------------------------------------------------------

namespace {

// Which tests a routine makes before it acts: the standard one tests UpdatingControls and the selection and
// clears SelectionSyncOn; the others leave out what their name says.
enum class TGuard : uint8_t { Std, NoUNoS, UOnly, NoS };

// Runs change on each selected shape inside one batch; false when the guard sent the routine back.
template <class F>
bool ForSelection(TEditorContext& ctx, TGuard guard, F&& change)
{
    // Every guard except NoUNoS returns while panels are being filled from a shape.
    if (guard != TGuard::NoUNoS && ctx.State.UpdatingControls) return false;
    // Read once before anything changes: a setter may change the selection's order of events, not its
    // members.
    const std::vector<TdtpShape*> shapes = SelectedShapes(ctx.FDocument);
    // Every guard except UOnly returns on an empty selection; UOnly still opens a batch, with its
    // wait cursor, that changes nothing.
    if (guard != TGuard::UOnly && shapes.empty()) return false;
    // Only Std and UOnly switch SelectionSyncOn off for the batch.
    const TSelectionBatch batch(ctx, guard == TGuard::Std || guard == TGuard::UOnly);
    for (TdtpShape* shape : shapes) change(shape);
    // True means only that the guard let the routine run; no shape need have passed a type filter,
    // so callers' ran flags do not prove a change.
    return true;
}

// The same for the selected shapes of class T (descendants included).
template <class T, class F>
bool ForSelected(TEditorContext& ctx, TGuard guard, F&& change)
{
    return ForSelection(ctx, guard, [&](TdtpShape* shape) {
        // Shapes of other classes are skipped without notice.
        if (auto* typed = dynamic_cast<T*>(shape)) change(*typed);
    });
}

// leaveEffectEditing reads these two fields and, while PreviewPending is set, switches this slot
// off on the selection.
void MarkPreview(TEditorContext& ctx, TEffectStackSlot slot)
{
    ctx.State.PreviewPending = true;
    ctx.State.PreviewEffectSlot = slot;
}

template <class E>
E* SlotEffect(TdtpEffectShape& shape, TEffectStackSlot slot)
{
    // Null when the slot is empty or holds an effect of another class.
    return dynamic_cast<E*>(shape.GetEffect(slot));
}

void SetSlotsEnabled(TdtpEffectShape& shape, std::initializer_list<TEffectStackSlot> slotList, bool enabled)
{
    // Slots the shape does not have are skipped.
    for (const TEffectStackSlot slot : slotList)
        if (TdtpEffect* effect = shape.GetEffect(slot)) effect->SetEnabled(enabled);
}

// Runs change on the effect of class E at slot of each selected shape that has one; CurrentShape follows the
// shapes. The preview mark is left to the caller.
template <class E, class F>
bool ForSlotEffect(TEditorContext& ctx, TGuard guard, TEffectStackSlot slot, F&& change)
{
    return ForSelected<TdtpEffectShape>(ctx, guard, [&](TdtpEffectShape& shape) {
        // CurrentShape moves to every effect shape reached, whether or not its slot holds an E,
        // and ends on the last.
        ctx.State.CurrentShape = &shape;
        if (E* effect = SlotEffect<E>(shape, slot)) change(shape, *effect);
    });
}

// A preview row: the effect is switched on and then given its values.
template <class E, class F>
void PreviewSlotEffect(TEditorContext& ctx, TEffectStackSlot slot, F&& change)
{
    const bool ran = ForSlotEffect<E>(ctx, TGuard::Std, slot, [&](TdtpEffectShape&, E& effect) {
        // The effect is switched on before its values are set; the preview mark follows only when
        // the guard let the routine run.
        effect.SetEnabled(true);
        change(effect);
    });
    if (ran) MarkPreview(ctx, slot);
}

TColor32 WithAlpha(TColor color, int alpha)
{
    // Clamped before narrowing: 300 gives 255 and -5 gives 0.
    return SetAlpha(Color32(color), static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

TdtpTextBaseShape* TextKind(TdtpShape* shape)
{
    // Null unless IsExactlyOneOf accepts the shape against kTextKinds; only then is the cast
    // tried.
    return IsExactlyOneOf(shape, kTextKinds) ? dynamic_cast<TdtpTextBaseShape*>(shape) : nullptr;
}

// The fills take their amount from the blue channel of the shape's own rendering: text is painted pure blue
// before a gradient or picture fill starts.
void PaintTextBlue(TdtpShape* shape)
{
    if (TdtpTextBaseShape* text = TextKind(shape)) text->SetFontColor(clBlue);
}

void SetTwoColors(TdtpGradientEffect& gradient, TColor32 color1, TColor32 color2)
{
    // The palette switches to two colours first; the fill-colour routines pass one colour twice,
    // giving both ends that colour.
    gradient.SetPaletteMethod(pmTwoColors);
    gradient.SetColor1(color1);
    gradient.SetColor2(color2);
}

// The shaped mask: a mask effect after the fixed stack, found by its class.
int ShapedMaskIndex(const TdtpEffectShape& shape)
{
    // The search starts at esShapeMask, so the mask effect inside the fixed stack is never taken
    // for the shaped mask; the first match wins, -1 when none.
    for (int i = esShapeMask; i < shape.EffectCount(); ++i)
        if (dynamic_cast<const TdtpMaskEffect*>(shape.GetEffect(i)) != nullptr) return i;
    return -1;
}

}  // namespace

// ---- Geometry, opacity and outline ----

void SetSelectionPosition(TEditorContext& ctx, double left, double top)
{
    ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) {
        shape->SetDocLeft(static_cast<float>(left));
        shape->SetDocTop(static_cast<float>(top));
    });
}

namespace {

// A shape without a usable aspect ratio keeps its other side: dividing by it would give no size at all.
bool HasAspectRatio(const TdtpShape& shape)
{
    // A NaN, infinite, zero or negative ratio counts as none, as does a shape that does not keep
    // its aspect.
    return shape.PreserveAspect() && std::isfinite(shape.AspectRatio()) && shape.AspectRatio() > 0;
}

// A side within the shape's size limits (a limit of 0 or less is none): the box setters take any size.
float LimitedSide(float value, float minimum, float maximum)
{
    // Example: minimum 5, maximum 200: 250 gives 200 and 2 gives 5; a maximum of 0 lets 250
    // through.
    if (minimum > 0) value = std::max(minimum, value);
    if (maximum > 0) value = std::min(maximum, value);
    return value;
}

}  // namespace

void SetSelectionWidth(TEditorContext& ctx, int width)
{
    ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) {
        const TFloatSizeConstraint& limits = shape->Constraints();
        shape->SetDocWidth(LimitedSide(static_cast<float>(width), limits.MinWidth, limits.MaxWidth));
        // Only the typed side is limited; the other follows from the width read back. Example: 300
        // typed, MaxWidth 200, ratio 2: width 200, height 100.
        if (HasAspectRatio(*shape)) shape->SetDocHeight(shape->DocWidth() / shape->AspectRatio());
    });
}

void SetSelectionHeight(TEditorContext& ctx, int height)
{
    ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) {
        const TFloatSizeConstraint& limits = shape->Constraints();
        shape->SetDocHeight(LimitedSide(static_cast<float>(height), limits.MinHeight, limits.MaxHeight));
        // Height drives here: height 50 with ratio 2 gives width 100, which is not limited.
        if (HasAspectRatio(*shape)) shape->SetDocWidth(shape->DocHeight() * shape->AspectRatio());
    });
}

void SetSelectionRotation(TEditorContext& ctx, int angle)
{
    // The panel angle runs the other way from the document's: 0 gives 180, 90 gives 90, 179 gives
    // 1, 180 gives 360, 270 gives 270.
    const float docAngle = static_cast<float>(angle < 180 ? 180 - angle : 540 - angle);
    ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) { shape->RotateAroundCenter(docAngle); });
}

void FlipSelectionVertical(TEditorContext& ctx)
{
    // Toggles each shape's own flag, so shapes flipped differently stay different; NoUNoS runs it
    // even while panels are being filled.
    ForSelection(ctx, TGuard::NoUNoS, [](TdtpShape* shape) { shape->SetFlipped(!shape->Flipped()); });
}

void FlipSelectionHorizontal(TEditorContext& ctx)
{
    ForSelection(ctx, TGuard::NoUNoS, [](TdtpShape* shape) { shape->SetMirrored(!shape->Mirrored()); });
}

void ToggleSelectionPreserveAspect(TEditorContext& ctx)
{
    ForSelection(ctx, TGuard::Std,
                 [](TdtpShape* shape) { shape->SetPreserveAspect(!shape->PreserveAspect()); });
}

void SetSelectionOpacity(TEditorContext& ctx, int alpha)
{
    ForSelection(ctx, TGuard::UOnly, [&](TdtpShape* shape) { shape->SetMasterAlpha(alpha); });
}

void SetSelectionLineWidth(TEditorContext& ctx, int width)
{
    // Only line shapes take this width; polygon outlines go through SetSelectionOutlineWidth.
    ForSelected<TdtpLineShape>(ctx, TGuard::Std,
                               [&](TdtpLineShape& line) { line.SetLineWidth(static_cast<float>(width)); });
}

namespace {

template <class F>
void ForArrow(TEditorContext& ctx, int index, F&& change)
{
    // Index 0 is the first arrow, 1 the second; a line without that arrow is skipped.
    ForSelected<TdtpLineShape>(ctx, TGuard::Std, [&](TdtpLineShape& line) {
        if (TdtpArrow* arrow = line.GetArrow(index)) change(*arrow);
    });
}

void SetArrowStyle(TEditorContext& ctx, int index, int style)
{
    // Styles outside asNoArrow..asOval are dropped before any batch opens.
    if (style < asNoArrow || style > asOval) return;
    ForArrow(ctx, index, [&](TdtpArrow& arrow) { arrow.SetStyle(static_cast<TdtpArrowStyle>(style)); });
}

}  // namespace

void SetSelectionArrow1Width(TEditorContext& ctx, int width)
{
    ForArrow(ctx, 0, [&](TdtpArrow& arrow) { arrow.SetWidth(static_cast<float>(width)); });
}

void SetSelectionArrow2Width(TEditorContext& ctx, int width)
{
    ForArrow(ctx, 1, [&](TdtpArrow& arrow) { arrow.SetWidth(static_cast<float>(width)); });
}

void SetSelectionArrow1Length(TEditorContext& ctx, int length)
{
    ForArrow(ctx, 0, [&](TdtpArrow& arrow) { arrow.SetLength(static_cast<float>(length)); });
}

void SetSelectionArrow2Length(TEditorContext& ctx, int length)
{
    ForArrow(ctx, 1, [&](TdtpArrow& arrow) { arrow.SetLength(static_cast<float>(length)); });
}

void SetSelectionArrow1Style(TEditorContext& ctx, int style)
{
    SetArrowStyle(ctx, 0, style);
}

void SetSelectionArrow2Style(TEditorContext& ctx, int style)
{
    SetArrowStyle(ctx, 1, style);
}

void SetSelectionCornerWidth(TEditorContext& ctx, int value)
{
    ForSelected<TdtpRoundRectShape>(
        ctx, TGuard::Std, [&](TdtpRoundRectShape& s) { s.SetCornerWidth(static_cast<float>(value)); });
}

void SetSelectionCornerHeight(TEditorContext& ctx, int value)
{
    ForSelected<TdtpRoundRectShape>(
        ctx, TGuard::Std, [&](TdtpRoundRectShape& s) { s.SetCornerHeight(static_cast<float>(value)); });
}

void SetSelectionStar(TEditorContext& ctx, int count, float x, float y)
{
    ForSelected<TdtpStarShape>(ctx, TGuard::Std, [&](TdtpStarShape& star) {
        // The count is doubled and corner positions come in thousandths: count 5, x 500 give 10
        // corners and 0.5.
        star.SetCornerCount(2 * count);
        star.SetCornerX(x / 1000);
        star.SetCornerY(y / 1000);
    });
}

void SetSelectionFillColor(TEditorContext& ctx, TColor color)
{
    const bool ran = ForSelected<TdtpPolygonShape>(ctx, TGuard::Std, [&](TdtpPolygonShape& polygon) {
        polygon.SetFillColor(color);
        // The fill gradient gets the colour at both ends, opaque, but is not switched on here; the
        // mark lets leaveEffectEditing switch it off.
        if (auto* gradient = SlotEffect<TdtpGradientEffect>(polygon, esFillGradient))
            SetTwoColors(*gradient, WithAlpha(color, 255), WithAlpha(color, 255));
    });
    if (ran) MarkPreview(ctx, esFillGradient);
}

void SetSelectionOutlineColor(TEditorContext& ctx, TColor color)
{
    ForSelected<TdtpPolygonShape>(ctx, TGuard::Std, [&](TdtpPolygonShape& s) { s.SetOutlineColor(color); });
}

void SetSelectionOutlineWidth(TEditorContext& ctx, int width)
{
    ForSelected<TdtpPolygonShape>(ctx, TGuard::Std,
                                  [&](TdtpPolygonShape& s) { s.SetOutlineWidth(static_cast<float>(width)); });
}

void SetSelectionUseOutline(TEditorContext& ctx, bool value)
{
    ForSelected<TdtpPolygonShape>(ctx, TGuard::Std, [&](TdtpPolygonShape& s) { s.SetUseOutline(value); });
}

void SetSelectionUseFill(TEditorContext& ctx, bool value)
{
    ForSelected<TdtpPolygonShape>(ctx, TGuard::Std, [&](TdtpPolygonShape& s) { s.SetUseFill(value); });
}

void SetSelectionFillAlpha(TEditorContext& ctx, int alpha)
{
    ForSelected<TdtpPolygonShape>(ctx, TGuard::Std, [&](TdtpPolygonShape& s) { s.SetFillAlpha(alpha); });
}

// ---- Text ----

void SetSelectionFontName(TEditorContext& ctx, const std::string& fontName)
{
    ForSelected<TdtpTextBaseShape>(ctx, TGuard::Std, [&](TdtpTextBaseShape& s) { s.SetFontName(fontName); });
}

void SetSelectionFontSize(TEditorContext& ctx, float height)
{
    ForSelected<TdtpTextBaseShape>(ctx, TGuard::Std, [&](TdtpTextBaseShape& s) { s.SetFontHeight(height); });
}

void SetSelectionTextAlignment(TEditorContext& ctx, int alignment)
{
    ForSelected<TdtpTextBaseShape>(ctx, TGuard::NoUNoS,
                                   [&](TdtpTextBaseShape& s) { s.SetAlignment(alignment); });
}

void SetSelectionText(TEditorContext& ctx, const std::u16string& text)
{
    ForSelected<TdtpTextBaseShape>(ctx, TGuard::Std, [&](TdtpTextBaseShape& s) { s.SetText(text); });
}

void SetSelectionAutoSize(TEditorContext& ctx, bool value)
{
    ForSelected<TdtpTextBaseShape>(ctx, TGuard::Std, [&](TdtpTextBaseShape& s) { s.SetAutoSize(value); });
}

void SetSelectionWordWrap(TEditorContext& ctx, bool value)
{
    ForSelected<TdtpMemoShape>(ctx, TGuard::Std, [&](TdtpMemoShape& s) { s.SetWordWrap(value); });
}

void SetSelectionCharacterSpacing(TEditorContext& ctx, int value)
{
    ForSelected<TdtpPolygonText>(ctx, TGuard::Std, [&](TdtpPolygonText& s) {
        // Spacing comes in hundredths: 150 gives 1.5.
        s.SetCharacterSpacing(static_cast<float>(value) / 100);
    });
}

void SetSelectionTextUseOutline(TEditorContext& ctx, bool value)
{
    ForSelected<TdtpPolygonText>(ctx, TGuard::Std, [&](TdtpPolygonText& s) { s.SetUseOutline(value); });
}

void SetSelectionTextOutlineColor(TEditorContext& ctx, TColor color)
{
    ForSelected<TdtpPolygonText>(ctx, TGuard::Std, [&](TdtpPolygonText& s) { s.SetOutlineColor(color); });
}

void SetSelectionTextOutlineWidth(TEditorContext& ctx, int width)
{
    ForSelected<TdtpPolygonText>(ctx, TGuard::Std,
                                 [&](TdtpPolygonText& s) { s.SetOutlineWidth(static_cast<float>(width)); });
}

void SetSelectionWaveParameter(TEditorContext& ctx, const std::string& name, int value)
{
    using TSetter = void (TWaveTransform::*)(float);
    struct TWaveParameter {
        const char* Name;
        bool Vertical;
        TSetter Set;
    };
    static constexpr TWaveParameter kParameters[] = {
        {"VertWavelength", true, &TWaveTransform::SetWaveLength},
        {"VertAmplitude", true, &TWaveTransform::SetAmplitude},
        {"VertShift", true, &TWaveTransform::SetWaveShift},
        {"HorWavelength", false, &TWaveTransform::SetWaveLength},
        {"HorAmplitude", false, &TWaveTransform::SetAmplitude},
        {"HorShift", false, &TWaveTransform::SetWaveShift},
    };
    // Names match exactly; an unknown name still opens a batch but changes no shape.
    const auto* parameter = std::find_if(std::begin(kParameters), std::end(kParameters),
                                         [&](const TWaveParameter& p) { return name == p.Name; });
    const bool known = parameter != std::end(kParameters);
    ForSelected<TdtpWavyText>(ctx, TGuard::Std, [&](TdtpWavyText& text) {
        if (!known) return;
        // Vert names act on WaveY, Hor names on WaveX, through the member pointer: HorAmplitude
        // runs WaveX().SetAmplitude.
        TWaveTransform& wave = parameter->Vertical ? text.WaveY() : text.WaveX();
        (wave.*(parameter->Set))(static_cast<float>(value));
    });
}

// ---- Effects ----

void SetSelectionShadowColor(TEditorContext& ctx, TColor color)
{
    PreviewSlotEffect<TdtpShadowEffect>(ctx, esShadow, [&](TdtpShadowEffect& e) { e.SetColor(color); });
}

void SetSelectionShadowIntensity(TEditorContext& ctx, int value)
{
    // 1000 gives an intensity of 2, 500 gives 1.
    PreviewSlotEffect<TdtpShadowEffect>(ctx, esShadow,
                                        [&](TdtpShadowEffect& e) { e.SetIntensity(value / 1000.0f * 2); });
}

void SetSelectionShadowDeltaX(TEditorContext& ctx, int value)
{
    PreviewSlotEffect<TdtpShadowEffect>(ctx, esShadow,
                                        [&](TdtpShadowEffect& e) { e.SetDeltaX(static_cast<float>(value)); });
}

void SetSelectionShadowDeltaY(TEditorContext& ctx, int value)
{
    PreviewSlotEffect<TdtpShadowEffect>(ctx, esShadow,
                                        [&](TdtpShadowEffect& e) { e.SetDeltaY(static_cast<float>(value)); });
}

void SetSelectionShadowBlur(TEditorContext& ctx, int value)
{
    // 1000 gives a blur of 15, 200 gives 3.
    PreviewSlotEffect<TdtpShadowEffect>(ctx, esShadow,
                                        [&](TdtpShadowEffect& e) { e.SetBlur(value / 1000.0f * 15); });
}

void SetSelectionFrame(TEditorContext& ctx, TColor color, int width, int spacing, int radius)
{
    PreviewSlotEffect<TdtpFrameEffect>(ctx, esFrame, [&](TdtpFrameEffect& e) {
        e.SetFrameColor(color);
        e.SetFrameWidth(static_cast<float>(width));
        e.SetFrameSpacing(static_cast<float>(spacing));
        e.SetFrameRadius(static_cast<float>(radius));
    });
}

void SetSelectionBlur(TEditorContext& ctx, int value, TColor color)
{
    PreviewSlotEffect<TdtpBlurEffect>(ctx, esBlur, [&](TdtpBlurEffect& e) {
        // Same scale as the shadow blur: 1000 gives 15.
        e.SetOBlur(value / 1000.0f * 15);
        e.SetOColor(color);
    });
}

// The adjustments work on the shape as it is: the fill slots stay as they are, and so does the other
// adjustment, applied or not.
void SetSelectionBrightnessContrast(TEditorContext& ctx, int brightness, int contrast)
{
    PreviewSlotEffect<TdtpBrightContrEffect>(ctx, esBrightContr, [&](TdtpBrightContrEffect& e) {
        // Brightness: 1000 gives 200. Contrast is squared around 1: 0 gives 1, 1000 gives 4, -500
        // gives 0.25, -1000 gives 0.
        e.SetBrightness(brightness / 1000.0f * 200);
        const float factor = contrast / 1000.0f + 1;
        e.SetContrast(factor * factor);
    });
}

void SetSelectionHsl(TEditorContext& ctx, int hue, int saturation, int lightness)
{
    PreviewSlotEffect<TdtpHSLAdjustEffect>(ctx, esHSLAdjust, [&](TdtpHSLAdjustEffect& e) {
        // Each value in thousandths: hue 250 gives 0.25.
        e.SetHue(hue / 1000.0f);
        e.SetSaturation(saturation / 1000.0f);
        e.SetLightness(lightness / 1000.0f);
    });
}

void SetSelectionEmboss(TEditorContext& ctx, int value)
{
    PreviewSlotEffect<TdtpEmbossEffect>(ctx, esEmboss, [&](TdtpEmbossEffect& e) { e.SetEmboss(value); });
}

void SetSelectionSepia(TEditorContext& ctx, int value)
{
    PreviewSlotEffect<TdtpSepiaEffect>(ctx, esSepia, [&](TdtpSepiaEffect& e) { e.SetDepth(value); });
}

// ---- Colour fills ----

void SetShapeColor(TEditorContext& ctx, TdtpShape* shape, TColor color)
{
    const bool picture = IsExactlyOneOf(shape, kPictureKinds);
    if (picture) shape->SetTag(0);
    // Text takes the colour as its font colour and metafiles as an overriding brush, besides the
    // gradient below.
    if (TdtpTextBaseShape* text = TextKind(shape)) text->SetFontColor(color);
    if (auto* metafile = dynamic_cast<TdtpExposedMetafile*>(shape)) {
        TMetafileBrush brush = metafile->Brush();
        brush.Color = color;
        metafile->SetBrush(brush);
        metafile->SetOverrideBrush(true);
    }
    // Set for every shape, effect shape or not.
    ctx.State.CurrentShape = shape;
    auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
    if (owner == nullptr) return;
    // A picture shows the colour only through the fill; other shapes keep the fill as it is switched.
    if (picture) {
        SetSlotsEnabled(*owner, {esGradient2, esTexture, esBrightContr, esHSLAdjust, esFillGradient}, false);
        SetSlotsEnabled(*owner, {esGradient}, true);
    }
    // Both ends take the colour at alpha 255.
    if (auto* gradient = SlotEffect<TdtpGradientEffect>(*owner, esGradient))
        SetTwoColors(*gradient, WithAlpha(color, 255), WithAlpha(color, 255));
}

void SetSelectionColor(TEditorContext& ctx, TColor color)
{
    const bool ran =
        ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) { SetShapeColor(ctx, shape, color); });
    // The mark names esGradient, so a colour never applied is undone by switching esGradient off
    // on the selection.
    if (ran) MarkPreview(ctx, esGradient);
}

std::optional<TSwatchColors> SetSelectionGradientColors(TEditorContext& ctx, TColor color1, TColor color2,
                                                        int alpha1, int alpha2)
{
    // Alphas are clamped to 0..255 by WithAlpha before any shape changes.
    const TColor32 begin = WithAlpha(color1, alpha1);
    const TColor32 end = WithAlpha(color2, alpha2);
    bool handled = false;
    const bool ran = ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) {
        if (IsExactlyOneOf(shape, kPictureKinds)) shape->SetTag(0);
        PaintTextBlue(shape);
        // Polygons get a blue fill just as text gets a blue font.
        if (auto* polygon = dynamic_cast<TdtpPolygonShape*>(shape)) polygon->SetFillColor(clBlue);
        ctx.State.CurrentShape = shape;
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        if (owner == nullptr) return;
        // The other fill slots go off before the gradient goes on, so among them only the gradient
        // stays active.
        SetSlotsEnabled(*owner, {esTexture, esBrightContr, esHSLAdjust, esGradient2, esFillGradient}, false);
        if (auto* gradient = SlotEffect<TdtpGradientEffect>(*owner, esGradient)) {
            gradient->SetEnabled(true);
            SetTwoColors(*gradient, begin, end);
        }
        // Set for every effect shape, whether or not its gradient slot was found.
        handled = true;
    });
    if (ran) MarkPreview(ctx, esGradient);
    // No effect shape in the selection gives no swatch colours, even when the batch ran.
    if (!handled) return std::nullopt;
    // The swatch gets the clamped colours converted back by WinColor.
    return TSwatchColors{WinColor(begin), WinColor(end)};
}

void SetSelectionGradientFillMethod(TEditorContext& ctx, int method)
{
    // Methods outside gfmCol1ToCol2..gfmCol2Col1Col2 are dropped before any batch opens.
    if (method < gfmCol1ToCol2 || method > gfmCol2Col1Col2) return;
    const bool ran = ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) {
        PaintTextBlue(shape);
        // Here CurrentShape changes only for effect shapes, unlike the colour routines above.
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        if (owner == nullptr) return;
        ctx.State.CurrentShape = shape;
        if (auto* gradient = SlotEffect<TdtpGradientEffect>(*owner, esGradient)) {
            gradient->SetEnabled(true);
            gradient->SetFillMethod(static_cast<TdtpGradientFillMethod>(method));
        }
    });
    if (ran) MarkPreview(ctx, esGradient);
}

std::optional<TSwatchStyle> SwatchStyleOfDirection(int direction)
{
    static constexpr TSwatchStyle kStyles[] = {
        {swLinear, saHorizontal}, {swLinear, saVertical},      {swArrow, saUp},
        {swArrow, saDown},        {swDiagonal, saLeftForward}, {swDiagonal, saRightForward},
        {swDiagonal, saLeftBack}, {swDiagonal, saRightBack},   {swRadial, saFromCentre}};
    // kStyles is indexed by the direction value itself, which holds while its nine entries follow
    // the enum's order with gdHorizontal as 0.
    if (direction < gdHorizontal || direction > gdFromCenter) return std::nullopt;
    return kStyles[direction];
}

std::optional<TSwatchStyle> SetSelectionGradientDirection(TEditorContext& ctx, int direction)
{
    // A bad direction returns before any batch opens; the style is looked up again for the result.
    if (!SwatchStyleOfDirection(direction)) return std::nullopt;
    bool handled = false;
    const bool ran = ForSlotEffect<TdtpGradientEffect>(
        ctx, TGuard::Std, esGradient, [&](TdtpEffectShape&, TdtpGradientEffect& gradient) {
            gradient.SetEnabled(true);
            gradient.SetDirection(static_cast<TdtpGradientDirection>(direction));
            handled = true;
        });
    if (ran) MarkPreview(ctx, esGradient);
    // No matched gradient slot gives no swatch style.
    if (!handled) return std::nullopt;
    return SwatchStyleOfDirection(direction);
}

namespace {

// The exact word of a channel, none for any other.
std::optional<TdtpReplaceMode> ReplaceModeOfName(const std::string& name)
{
    // Exact and case-sensitive: "red" matches nothing.
    static constexpr std::pair<const char*, TdtpReplaceMode> kModes[] = {
        {"Red", rmRed}, {"Green", rmGreen}, {"Blue", rmBlue}, {"Alpha", rmAlpha}, {"Any", rmAny}};
    for (const auto& [word, mode] : kModes)
        if (name == word) return mode;
    return std::nullopt;
}

std::optional<TdtpReplaceMode> ReplaceModeOfColor(TColor color)
{
    // Only these exact colour constants map; any other shade gives none.
    if (color == clRed) return rmRed;
    if (color == clGreen) return rmGreen;
    if (color == clBlue) return rmBlue;
    return std::nullopt;
}

std::string UpperCase(std::string text)
{
    // Each byte goes through unsigned char, as toupper requires for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void SetSelectionGradientReplace(TEditorContext& ctx, const std::string& channelName)
{
    const std::optional<TdtpReplaceMode> mode = ReplaceModeOfName(channelName);
    const bool ran = ForSlotEffect<TdtpGradientEffect>(ctx, TGuard::Std, esGradient,
                                                       [&](TdtpEffectShape&, TdtpGradientEffect& gradient) {
                                                           gradient.SetEnabled(true);
                                                           // An unknown channel name still switches the
                                                           // gradient on, keeping its replace mode.
                                                           if (mode) gradient.SetReplace(*mode);
                                                       });
    if (ran) MarkPreview(ctx, esGradient);
}

void SetSelectionGradientPreset(TEditorContext& ctx, int preset)
{
    if (preset < gpEarlySunset || preset > gpSapphire) return;
    // NoS leaves SelectionSyncOn as it is; no preview mark is made, so leaveEffectEditing leaves
    // this gradient switched on.
    ForSelection(ctx, TGuard::NoS, [&](TdtpShape* shape) {
        PaintTextBlue(shape);
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        if (owner == nullptr) return;
        ctx.State.CurrentShape = shape;
        if (auto* gradient = SlotEffect<TdtpGradientEffect>(*owner, esGradient)) {
            gradient->SetEnabled(true);
            gradient->SetPaletteMethod(pmPreset);
            // The preset replaces the blue channel, matching the blue that PaintTextBlue paints.
            gradient->SetReplace(rmBlue);
            gradient->SetPreset(static_cast<TdtpGradientPreset>(preset));
        }
    });
}

void SetSelectionReplaceChannel(TEditorContext& ctx, TColor channelColor, const std::string& effectName)
{
    // Compared upper-cased, so "gradient" and "Gradient" both pick esGradient; any other word
    // picks esTexture.
    const TEffectStackSlot slot = UpperCase(effectName) == "GRADIENT" ? esGradient : esTexture;
    const std::optional<TdtpReplaceMode> mode = ReplaceModeOfColor(channelColor);
    ForSlotEffect<TdtpReplacementEffect>(ctx, TGuard::NoS, slot,
                                         [&](TdtpEffectShape&, TdtpReplacementEffect& effect) {
                                             // An unknown colour leaves the mode and still
                                             // switches the effect on; a slot effect that is no
                                             // TdtpReplacementEffect is skipped.
                                             if (mode) effect.SetReplace(*mode);
                                             effect.SetEnabled(true);
                                         });
}

namespace {

// The picture, read and decoded before any shape changes; none (and the user told why) when it cannot be.
TResourcePtr<TdtpBitmapResource> ReadTexturePicture(TEditorContext& ctx, const std::string& fileName)
{
    // The wait cursor covers only the file's read and decode.
    const TWaitCursor wait(ctx.Services);
    TResourcePtr<TdtpBitmapResource> picture = MakeResource<TdtpBitmapResource>();
    std::string failure;
    try {
        picture->LoadFromFile(fileName);
        const TLockedResource<TBitmap32> bitmap = picture->Bitmap();
        // A picture of zero width or height is refused like an unreadable one.
        if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) failure = "it holds no picture";
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) return picture;
    // nullptr after the message leaves the selection untouched.
    ctx.Services.MessageDlg("The picture \"" + fileName + "\" cannot be used: " + failure, mtError, mbOK);
    return nullptr;
}

}  // namespace

bool SetSelectionTexturePicture(TEditorContext& ctx, const std::string& fileName)
{
    // Checked before the file is read, so nothing is decoded when the batch would not run.
    if (ctx.State.UpdatingControls || !ctx.FDocument.HasSelection()) return false;
    TResourcePtr<TdtpBitmapResource> picture;
    // An empty name means no picture: the texture is switched off below instead of loaded.
    if (!fileName.empty()) {
        picture = ReadTexturePicture(ctx, fileName);
        if (!picture) return false;
    }
    const bool ran = ForSelection(ctx, TGuard::Std, [&](TdtpShape* shape) {
        PaintTextBlue(shape);
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        if (owner == nullptr) return;
        ctx.State.CurrentShape = shape;
        // The other fill slots go off first, as in the gradient routines, so the texture is the
        // one fill among them.
        SetSlotsEnabled(*owner, {esGradient, esBrightContr, esHSLAdjust, esGradient2, esFillGradient}, false);
        auto* texture = SlotEffect<TdtpTextureEffect>(*owner, esTexture);
        if (texture == nullptr) return;
        texture->SetEnabled(true);
        if (!picture) {
            // Without a picture the texture goes on and straight off again, and the other fills
            // stay off.
            texture->SetEnabled(false);
            return;
        }
        // The resource does not record itself: the effect's parameters, picture included, are recorded whole.
        texture->RecordUndo();
        texture->Texture().Assign(*picture);
        texture->Changed();
    });
    if (ran) MarkPreview(ctx, esTexture);
    // False both for a guard refusal and for an unreadable picture.
    return ran;
}

void SetSelectionTextureTiled(TEditorContext& ctx, bool tiled)
{
    const bool ran = ForSlotEffect<TdtpTextureEffect>(
        ctx, TGuard::NoS, esTexture, [&](TdtpEffectShape&, TdtpTextureEffect& t) { t.SetTiled(tiled); });
    if (ran) MarkPreview(ctx, esTexture);
}

void SetSelectionTextureOffset(TEditorContext& ctx, int x, int y)
{
    // Std guard, unlike the tiled switch; offsets pass unscaled as floats.
    const bool ran = ForSlotEffect<TdtpTextureEffect>(ctx, TGuard::Std, esTexture,
                                                      [&](TdtpEffectShape&, TdtpTextureEffect& t) {
                                                          t.SetOffsetX(static_cast<float>(x));
                                                          t.SetOffsetY(static_cast<float>(y));
                                                      });
    if (ran) MarkPreview(ctx, esTexture);
}

// ---- Shaped mask ----

void SetSelectionMask(TEditorContext& ctx, const std::string& maskName)
{
    const std::vector<TdtpShape*> shapes = SelectedShapes(ctx.FDocument);
    // Two or more selected shapes get the notice; its OK or Cancel answer is not read.
    if (shapes.size() >= 2) {
        ctx.Services.MessageDlg(kOneShapeAtATimeText, mtInformation, mbOK | mbCancel);
        return;
    }
    if (shapes.empty()) return;
    // One shape only; a shape without effects is left alone before any undo group opens.
    auto* owner = dynamic_cast<TdtpEffectShape*>(shapes.front());
    if (owner == nullptr) return;

    auto effect = std::make_unique<TdtpMaskEffect>();
    auto mask = std::make_unique<TdtpPolygonMask>();
    // Made before the group; if they are not inserted, the unique_ptrs destroy them at return.
    mask->SetStyle(kMaskStyleShape);
    static constexpr std::pair<const char*, TdtpMaskShape> kShapes[] = {
        {"star", msStar}, {"Ellipse", msEllipse}, {"Rect", msRect}};
    // Whatever a mask command does to one shape is one undo step.
    const TdtpUndoGroup group(ctx.FDocument);
    // Names are case-sensitive. Example: 12 fixed effects plus an old mask and "star": the old
    // mask is deleted, 12 remain and the new one goes in; with "Circle" nothing is deleted, 13
    // remain and the new mask is dropped.
    for (const auto& [word, shape] : kShapes) {
        if (maskName != word) continue;
        mask->SetShape(shape);
        if (const int earlier = ShapedMaskIndex(*owner); earlier >= 0) owner->DeleteEffect(earlier);
    }
    effect->AddMask(std::move(mask));
    // A shape without its full stack, or with another effect after it, is left as it is; the mask goes.
    if (owner->EffectCount() == kFixedEffectCount) owner->InsertEffect(esShapeMask, std::move(effect));
}

void RemoveSelectionMask(TEditorContext& ctx)
{
    // No guard and no batch: one undo group covers all shapes, even with nothing selected.
    const TdtpUndoGroup group(ctx.FDocument);
    for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
        auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
        if (owner == nullptr) continue;
        // Only the first shaped mask of each shape is removed.
        if (const int index = ShapedMaskIndex(*owner); index >= 0) owner->DeleteEffect(index);
    }
}

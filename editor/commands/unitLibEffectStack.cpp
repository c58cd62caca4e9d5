#include "editor/commands/unitLibEffectStack.h"

#include <array>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"

namespace {

// The class of each fixed slot, in slot order.
constexpr std::array<const char*, kFixedEffectCount> kSlotClasses = {
    "TdtpGradientEffect", "TdtpShadowEffect",      "TdtpTextureEffect",   "TdtpFrameEffect",
    "TdtpBlurEffect",     "TdtpBrightContrEffect", "TdtpHSLAdjustEffect", "TdtpGradientEffect",
    "TdtpGradientEffect", "TdtpEmbossEffect",      "TdtpMaskEffect",      "TdtpSepiaEffect"};

void FillSlots(TdtpEffectShape& shape)
{
    // Added switched off: the shape looks as it did, and no undo entry is made for a list the user has not
    // seen yet.
    for (int slot = shape.EffectCount(); slot < kFixedEffectCount; ++slot)
        shape.AddNewEffect(FindEffectClass(kSlotClasses[static_cast<size_t>(slot)]), false);
}

void SetSlotEnabled(TdtpShape* shape, TEffectStackSlot slot, bool enabled)
{
    auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
    if (owner == nullptr) return;
    if (TdtpEffect* effect = owner->GetEffect(slot)) effect->SetEnabled(enabled);
}

}  // namespace

void BuildEffectStack(TEditorContext& ctx, TdtpShape* shape)
{
    ctx.State.CurrentShape = shape;
    if (auto* owner = dynamic_cast<TdtpEffectShape*>(shape)) FillSlots(*owner);
}

void FillPageEffectStacks(TEditorContext& ctx, TdtpPage* page)
{
    if (page == nullptr) return;
    for (int i = 0; i < page->ShapeCount(); ++i) {
        TdtpShape* shape = page->GetShape(i);
        shape->Constraints().MaxWidth = kEditorShapeMaxSize;
        shape->Constraints().MaxHeight = kEditorShapeMaxSize;
        BuildEffectStack(ctx, shape);
    }
}

void FillMissingEffectStacks(TEditorContext& ctx)
{
    // Asking a page still in the archive for its shapes would read it: opening stays lazy, and the page
    // is completed as it is read.
    TdtpDocument& document = ctx.FDocument;
    for (int i = 0; i < document.PageCount(); ++i)
        if (TdtpPage* page = document.GetPage(i); page->IsLoaded()) FillPageEffectStacks(ctx, page);
}

void leaveEffectEditing(TEditorContext& ctx)
{
    TEditorState& state = ctx.State;
    if (state.PreviewEffectSlot == kNoEffectSlot || !state.PreviewPending) return;
    {
        const TSelectionBatch batch(ctx);
        for (TdtpShape* shape : SelectedShapes(ctx.FDocument)) {
            SetSlotEnabled(shape, state.PreviewEffectSlot, false);
            if (state.AppliedEffectSlot != kNoEffectSlot &&
                state.AppliedEffectSlot != state.PreviewEffectSlot)
                SetSlotEnabled(shape, state.AppliedEffectSlot, true);
        }
    }
    state.PreviewPending = false;
    state.PreviewEffectSlot = kNoEffectSlot;
    TdtpShape* focused = ctx.FDocument.GetFocusedShape();
    PanelsFollowShape(ctx, focused);
}

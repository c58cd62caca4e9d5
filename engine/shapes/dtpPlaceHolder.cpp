/*
 * Builds the empty picture frame out of two child shapes. AddPictureFrame appends a white
 * rectangle and a fixed caption memo to any owner. The TdtpPlaceHolder constructor uses it for a
 * 40 x 30 mm frame and then fits the group around the pair. TdtpShape::AddPlaceHolder inserts such
 * a group as child 0, and SetPlaceHolderVisible depends on that index to find it again.
 */
#include "engine/shapes/dtpPlaceHolder.h"

#include <memory>

#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

// One anchor set for the frame, the caption and the placeholder itself, so that all three stretch
// together with their owner and keep their top-left edges.
constexpr TdtpAnchors kFrameAnchors =
    AnchorBit(akSizeXProp) | AnchorBit(akSizeYProp) | AnchorBit(akLeftLock) | AnchorBit(akTopLock);
constexpr float kCaptionInset = 2;
constexpr float kCaptionPoints = 12;

}  // namespace

void AddPictureFrame(TdtpShape& owner, float width, float height)
{
    auto frame = std::make_unique<TdtpRectangleShape>();
    frame->SetOutlineColor(clBlack);
    // With a width of 0, PaintContent draws the outline as an anti-aliased polyline instead of a
    // grown band.
    frame->SetOutlineWidth(0);
    frame->SetFillColor(MakeTColor(0xFFFFFF));
    frame->SetAnchors(kFrameAnchors);
    frame->SetDocSize(width, height);
    frame->SetKeepOnClear(true);
    owner.AddShape(std::move(frame));

    auto caption = std::make_unique<TdtpMemoShape>();
    caption->SetFontSize(kCaptionPoints);
    caption->SetText(kPlaceHolderCaption);
    caption->SetAlignment(2);
    caption->SetAutoSize(false);
    caption->SetVertAlign(1);
    caption->SetAllowEdit(false);
    caption->SetAnchors(kFrameAnchors);
    // The caption sits inside the frame by kCaptionInset on each side; a 40 x 30 frame gives a
    // caption at (2, 2) that is 36 x 26.
    caption->SetDocBounds(kCaptionInset, kCaptionInset, width - 2 * kCaptionInset,
                          height - 2 * kCaptionInset);
    caption->SetKeepOnClear(true);
    owner.AddShape(std::move(caption));
}

TdtpPlaceHolder::TdtpPlaceHolder()
{
    AddPictureFrame(*this, 40, 30);
    FitToChildren();
}

// A shape's own place holder is defined with the place holder, so that the base shape needs to know nothing
// of the shapes built on it.
void TdtpShape::AddPlaceHolder()
{
    auto holder = std::make_unique<TdtpPlaceHolder>();
    TdtpPlaceHolder* added = holder.get();
    InsertShape(0, std::move(holder));
    // The placeholder's own box is set to 40 x 30 again after insertion, and it takes the frame's
    // anchors, so it stretches with the shape that owns it.
    added->SetDocSize(40, 30);
    added->SetAnchors(kFrameAnchors);
    added->SetKeepOnClear(true);
    FitToChildren();
}

void TdtpShape::SetPlaceHolderVisible(bool value)
{
    // Only a placeholder at index 0 is shown or hidden; any other shape at that index is left as
    // it is.
    if (auto* holder = dynamic_cast<TdtpPlaceHolder*>(GetShape(0))) holder->SetVisible(value);
}

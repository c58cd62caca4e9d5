#include "engine/shapes/dtpPlaceHolder.h"

#include <memory>

#include "engine/dtpPolygonShape.h"
#include "engine/shapes/dtpMemoShape.h"

namespace {

constexpr TdtpAnchors kFrameAnchors =
    AnchorBit(akSizeXProp) | AnchorBit(akSizeYProp) | AnchorBit(akLeftLock) | AnchorBit(akTopLock);
constexpr float kCaptionInset = 2;
constexpr float kCaptionPoints = 12;

}  // namespace

void AddPictureFrame(TdtpShape& owner, float width, float height)
{
    auto frame = std::make_unique<TdtpRectangleShape>();
    frame->SetOutlineColor(clBlack);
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

#include "engine/shapes/dtpPlaceHolder.h"

#include <memory>

#include "engine/dtpPolygonShape.h"

namespace {

constexpr TdtpAnchors kFrameAnchors =
    AnchorBit(akSizeXProp) | AnchorBit(akSizeYProp) | AnchorBit(akLeftLock) | AnchorBit(akTopLock);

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
}

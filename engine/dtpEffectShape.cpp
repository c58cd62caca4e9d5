#include "engine/dtpEffectShape.h"

#include "engine/dtpDocument.h"

void TdtpGroupShape::AddSelectedShapes()
{
    TdtpDocument* document = Document();
    if (!document) return;
    for (int i = document->ShapeCount() - 1; i >= 0; --i) {
        TdtpShape* shape = document->GetShape(i);
        if (shape == this || !shape->Selected()) continue;
        InsertShape(0, document->ExtractShape(shape));
    }
    FitToChildren();
    SetSelected(true);
}

void TdtpGroupShape::Ungroup()
{
    TdtpDocument* document = Document();
    if (!document) return;
    int index = IndexInParent() + 1;
    while (ShapeCount() > 0) {
        TdtpShape* child = GetShape(0);
        child->SetAllowSelect(true);
        const TFloatPoint corner = ShapeToDoc({child->DocLeft(), child->DocTop()});
        child->MoveTo(corner.X, corner.Y);
        child->SetDocAngle(child->DocAngle() + DocAngle());
        document->InsertShape(index, ExtractShape(child));
        child->SetSelected(true);
        ++index;
    }
}

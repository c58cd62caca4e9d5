#pragma once
// Shapes that carry an effect chain, and the group: a shape whose children move, scale, rotate and render
// as one object.

#include "engine/dtpShape.h"

class TdtpEffectShape : public TdtpShape {
public:
    static const char* StaticClassName() { return "TdtpEffectShape"; }
    const char* ClassName() const override { return StaticClassName(); }
};

class TdtpGroupShape : public TdtpEffectShape {
public:
    static const char* StaticClassName() { return "TdtpGroupShape"; }
    const char* ClassName() const override { return StaticClassName(); }

    // Takes the selected shapes of the document's current page, keeping their paint order, and fits itself
    // around them.
    void AddSelectedShapes();
    // Gives the children back to the page, directly above the group, at the same place on the page. The
    // group itself stays, empty.
    void Ungroup();
};

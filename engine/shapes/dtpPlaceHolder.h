#pragma once
// The empty picture frame: a white rectangle with the caption "Place image here". A placeholder is a group
// of the two, made in code only (a shape's AddPlaceHolder); the snap bitmap holds the same pair itself.

#include "engine/dtpEffectShape.h"

// The text an empty picture frame shows.
inline constexpr const char16_t* kPlaceHolderCaption = u"Place image here";

// Adds the frame rectangle (width x height mm) and its caption, inset by 2 mm, to owner as its next two
// children. Both stretch with the owner, keep their top-left edges and survive the owner's Clear.
void AddPictureFrame(TdtpShape& owner, float width, float height);

class TdtpPlaceHolder : public TdtpGroupShape {
public:
    // A 40 x 30 mm frame with its caption, fitted around them.
    TdtpPlaceHolder();

    static const char* StaticClassName() { return "TdtpPlaceHolder"; }
    const char* ClassName() const override { return StaticClassName(); }
};

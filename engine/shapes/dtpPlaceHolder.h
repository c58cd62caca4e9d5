#pragma once
// The empty picture frame: a white rectangle with the caption "Place image here". A placeholder is a group
// of the two made in code, never read by class name; the snap bitmap holds the same pair itself.

#include "engine/dtpEffectShape.h"

// The text an empty picture frame shows.
inline constexpr const char* kPlaceHolderCaption = "Place image here";

// Adds the frame rectangle (width x height mm) and its caption to owner as its next two children. Both
// stretch with the owner, keep their top-left edges and survive the owner's Clear.
void AddPictureFrame(TdtpShape& owner, float width, float height);

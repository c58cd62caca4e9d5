/*
 * Compares the shape's stored class name with each listed name; a null shape matches none, and a
 * descendant never matches.
 */
#include "editor/frame/ShapeKinds.h"

bool IsExactlyOneOf(const TdtpShape* shape, std::span<const char* const> classNames)
{
    if (shape == nullptr) return false;
    const std::string_view own = shape->ClassName();
    for (const char* name : classNames)
        if (own == name) return true;
    return false;
}

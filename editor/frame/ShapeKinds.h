#pragma once
// The kinds of shape the editor tells apart, each list kept once. "Exactly" compares the class itself, so a
// descendant is not a member; "is a" accepts descendants. Lists name classes by their stored class names, so
// a list may name a kind before the editor links its class.

#include <array>
#include <span>
#include <string_view>

#include "engine/dtpShape.h"

template <class T>
bool IsExactly(const TdtpShape* shape)
{
    return shape != nullptr && std::string_view(shape->ClassName()) == T::StaticClassName();
}

template <class T>
bool IsA(const TdtpShape* shape)
{
    return dynamic_cast<const T*>(shape) != nullptr;
}

// True when the shape's own class is one of classNames.
bool IsExactlyOneOf(const TdtpShape* shape, std::span<const char* const> classNames);

// The six text kinds (not the polygon memo).
inline constexpr std::array<const char*, 6> kTextKinds = {"TdtpTextShape",  "TdtpMemoShape",
                                                          "TdtpCurvedText", "TdtpProjectiveText",
                                                          "TdtpWavyText",   "TdtpOutLineText"};
// The kinds the text-format commands serve: the text kinds and polygon text.
inline constexpr std::array<const char*, 7> kTextFormatKinds = {
    "TdtpTextShape", "TdtpMemoShape",   "TdtpCurvedText", "TdtpProjectiveText",
    "TdtpWavyText",  "TdtpOutLineText", "TdtpPolygonText"};
// Pictures as the colour commands see them.
inline constexpr std::array<const char*, 3> kPictureKinds = {"TdtpBitmapShape", "TdtpSnapBitmap",
                                                             "TdtpGroupShape"};
// Pictures and clip-art as the ribbon lays them out.
inline constexpr std::array<const char*, 4> kRibbonPictureKinds = {"TdtpBitmapShape", "TdtpSnapBitmap",
                                                                   "TdtpGroupShape", "TdtpExposedMetafile"};

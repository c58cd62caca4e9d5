#pragma once
// The small square icons of the content library's thumbnails. Thumbnails come from the content store, so a
// file's picture size is read before anything is decoded, a picture far larger than any thumbnail is not
// decoded at all, and only the rows the icon shows are decoded.

#include <string>

#include "platform/Bitmap32.h"

// The largest thumbnail side that is decoded; a larger picture gives a blank icon.
inline constexpr int kMaxThumbnailSide = 4096;

// icon := side x side opaque white with the PNG's top-left side x side pixels drawn over it at their own size
// (a smaller picture leaves white to its right and below). Returns false, with the icon left blank, for a
// picture wider or higher than kMaxThumbnailSide. Raises ERasterError for a file that is no readable PNG.
bool LoadThumbnailIcon(const std::string& fileName, int side, TBitmap32& icon);

#pragma once
// Small pictures kept inside a document's XML (a page background, a brush pattern): a BMP file of the
// picture, rearranged into byte planes and packed with the codecs of Compressors, in a child element holding
// "SourceSize", "CompressedSize" and "Buffer" (the packed bytes as Base64 text).

#include <cstdint>
#include <pugixml.hpp>
#include <string_view>

#include "platform/Bitmap32.h"
#include "platform/Streams.h"

// The most bytes a packed element may unpack to; larger stated sizes are corruption.
inline constexpr int64_t kMaxXmlStreamBytes = 4 * TBitmap32::kMaxPixels + 1024;

// Adds the element name under node holding the whole of stream packed; nothing for a missing node or stream
// or an empty stream. The stream is left as it was.
void WriteStreamToXml(pugi::xml_node node, std::string_view name, TStream* stream);
// Fills stream with the unpacked bytes of the element name and puts its position at 0. Returns false, with
// the stream left as it was, when there is no such element, a size is 0 or missing, or "Buffer" is missing.
// Sizes that do not fit the data raise EFormatError("Image file is corrupted").
bool ReadStreamFromXml(pugi::xml_node node, std::string_view name, TStream* stream);

// A colour picture as a 24-bit BMP split into three planes; an empty bitmap adds nothing.
void WriteBitmapToXml(pugi::xml_node node, std::string_view name, const TBitmap32* bitmap);
// Reads a picture written by WriteBitmapToXml; returns false and leaves bitmap as it was when the element
// holds nothing. A BMP that does not decode raises EFormatError("Bitmap image is not valid").
bool ReadBitmapFromXml(pugi::xml_node node, std::string_view name, TBitmap32& bitmap);
// The same for a 32-bit BMP split into four planes, whose fourth byte is alpha.
bool ReadBitmap32FromXml(pugi::xml_node node, std::string_view name, TBitmap32& bitmap);

#pragma once
// Pixel routines of the renderers and effects: quarter turns and mirrors, alpha planes, the "over" blend,
// buffer shifts and small geometry helpers. The box blurs of alpha planes are in BoxBlur.h.
//
// An alpha plane is a bitmap whose words are not colours but 8.8 fixed-point coverage: alpha x 256 x factor,
// 65280 meaning opaque (words may exceed it until PlaneToColor caps them). The blurs and shifts treat the
// whole buffer as one line, so they carry pixels across row ends; shadows and glows are drawn with margins
// that keep those edges transparent, and their look depends on this exact arithmetic.

#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

int64_t SqrDistance(TPoint p1, TPoint p2);
double SqrDistanceToSegment(TPoint p, TPoint a, TPoint b);

void Rotate90CCW(TBitmap32& bitmap);
void Rotate90CW(TBitmap32& bitmap);
void Rotate180(TBitmap32& bitmap);
void FlipHorizontal(TBitmap32& bitmap);
void FlipVertical(TBitmap32& bitmap);

// Every word := Round(alpha x 256 x factor), half to even, held to 0..4294967295. No bitmap: nothing.
void AlphaToPlane(TBitmap32* bitmap, float factor);
// Words above 255 become color with alpha min(word, 65280) shr 8; smaller words stay. No bitmap: nothing.
void PlaneToColor(TBitmap32* bitmap, TColor32 color);

// top[i] := AlphaOver(top[i], under[i], masterAlpha); nothing when the two differ in pixel count.
void MergeUnder(TBitmap32& top, const TBitmap32& under, uint8_t masterAlpha);
// fg over bg, fg's alpha scaled by masterAlpha.
TColor32 AlphaOver(TColor32 fg, TColor32 bg, uint8_t masterAlpha);

// Moves the buffer by dy x width + dx pixels as one line; the pixels it uncovers become 0.
void ShiftPixels(TBitmap32& bitmap, int dx, int dy);
// dst[c x h + r] := src[r x w + c]; nothing unless both hold at least w x h pixels.
void TransposePixels(const TBitmap32& src, TBitmap32& dst, int w, int h);
void InvertAlpha(TBitmap32* bitmap);
// True for no bitmap or an empty one.
bool IsUniformColor(const TBitmap32* bitmap, TColor32 color);

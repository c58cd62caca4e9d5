#pragma once
// The merge of one row of pixels beneath another: top[i] := MergeColor(top[i], under[i], masterAlpha), bit
// for bit, with whole groups of pixels worked in vector registers. Shadows and glows merge full pages this
// way, so the row runs close to memory speed; MergeColor stays the reference the vector code is checked
// against.

#include <cstddef>
#include <cstdint>

#include "platform/Colors.h"
#include "platform/VectorPaths.h"

// top[i] := MergeColor(top[i], under[i], masterAlpha) for i in [0, count); the fastest way the processor has.
void MergeRowUnder(TColor32* top, const TColor32* under, size_t count, uint8_t masterAlpha);

// The same on a given path (the widest form is AVX2), so that every path can be checked against the scalar
// form on any machine that has it; a path the processor lacks runs as Scalar.
void MergeRowUnder(TVectorPath path, TColor32* top, const TColor32* under, size_t count, uint8_t masterAlpha);

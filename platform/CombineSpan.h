#pragma once
// A colour drawn onto a run of pixels by coverage: row[i] := CombineColor(mode, color, row[i], coverage),
// bit for bit, with whole groups of pixels worked in vector registers. Every polygon fill ends here, one run
// of a row at a time; CombineColor stays the reference the vector code is checked against.

#include <cstddef>
#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Colors.h"
#include "platform/VectorPaths.h"

// Each pixel by its own coverage, coverage[i].
void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, const uint8_t* coverage);
// Every pixel by the same coverage.
void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, uint8_t coverage);

// The same on a given path (the widest form is AVX2), so that every path can be checked against the scalar
// form on any machine that has it; a path the processor lacks runs as Scalar.
void CombineSpan(TVectorPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 const uint8_t* coverage);
void CombineSpan(TVectorPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 uint8_t coverage);

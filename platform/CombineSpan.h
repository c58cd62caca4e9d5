#pragma once
// A colour drawn onto a run of pixels by coverage: row[i] := CombineColor(mode, color, row[i], coverage),
// bit for bit, with whole groups of pixels worked in vector registers. Every polygon fill ends here, one run
// of a row at a time; CombineColor stays the reference the vector code is checked against.

#include <cstddef>
#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Colors.h"

// Each pixel by its own coverage, coverage[i].
void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, const uint8_t* coverage);
// Every pixel by the same coverage.
void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, uint8_t coverage);

// The ways a span can be combined. The best one is picked once, at the first call; the others stay reachable
// so that every one of them can be checked against the scalar form on any machine that has it.
enum class TCombineSpanPath { Scalar, Sse2, Avx2 };

bool CombineSpanPathAvailable(TCombineSpanPath path);
// A path the processor lacks runs as Scalar.
void CombineSpan(TCombineSpanPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 const uint8_t* coverage);
void CombineSpan(TCombineSpanPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 uint8_t coverage);

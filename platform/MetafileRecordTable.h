#pragma once
// One table of the record types the metafile reader checks and the player draws: for each, the bytes it has
// at least, what else must hold before it may be played, and the family of the player's handler that draws
// it. The reader and the player look every record up here, so the two cannot disagree on a record's shape.

#include <cstdint>

#include "platform/MetafileRecords.h"

namespace metafile {

enum class TRecordFamily : uint8_t {
    Other,    // nothing is drawn: comments, palettes, records without a drawing effect here
    Shapes,   // lines, polygons, curves, boxes and the path bracket
    State,    // the mapping, the world transform, modes, colours, saved states and clipping
    Objects,  // creating, selecting and deleting pens, brushes, fonts and palettes
    Bitmaps,  // bitmaps and pattern fills
    Text,
};

// What the checks of one file carry from record to record.
struct TRecordChecks {
    int Handles = 0;        // the header's object table size
    int64_t DibPixels = 0;  // pixels of every bitmap so far
};

using TRecordCheck = void (*)(const TRecordView& r, uint32_t type, TRecordChecks& checks);

struct TRecordKind {
    uint32_t Type;       // EMF record type or WMF function
    uint32_t FixedSize;  // bytes the record has at least, its head included; 0 for no check
    TRecordCheck Check;  // what the fixed size does not say; null for nothing more
    TRecordFamily Family;
};

// The kind of an EMF record type, or of a WMF function; types not listed are of family Other, unchecked.
const TRecordKind& EmfRecordKind(uint32_t type);
const TRecordKind& WmfRecordKind(uint32_t function);

// The record's fixed size, then its check; raises EMetafileError.
void CheckRecord(const TRecordKind& kind, const TRecordView& r, TRecordChecks& checks);

}  // namespace metafile

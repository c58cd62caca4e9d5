// Outside clip art through the metafile reader and, when it reads, through the player: once as the file
// says, once with the pen and brush overrides (a pattern brush among them) in force.

#include <cstdint>
#include <memory>

#include "platform/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<TMetafile> metafile;
    try {
        metafile = std::make_unique<TMetafile>(std::span<const uint8_t>(data, size));
    } catch (const EMetafileError&) {
        return 0;
    }
    TBitmap32 bitmap(64, 48);
    PlayMetafile(*metafile, bitmap, {-3, 2, 61, 40});

    TMetafilePen pen;
    pen.Width = 5;
    pen.Style = TPenStyle::psDashDot;
    TMetafileBrush brush;
    brush.Bitmap = std::make_shared<TBitmap32>(8, 8);
    PlayMetafile(*metafile, bitmap, {0, 0, 64, 48}, [&](TMetafileDC& dc, const TMetafileRecord& record) {
        dc.SetPenOverride(&pen);
        dc.SetBrushOverride(&brush);
        dc.PlayRecord(record);
    });
    return 0;
}

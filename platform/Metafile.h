#pragma once
// Vector clip art: enhanced metafiles (EMF) and placeable Windows metafiles (WMF), read and played into a
// 32-bit bitmap the way GDI plays them into a device context: the picture's frame is mapped onto a target
// rectangle and every record acts on the context's state (objects, saved states, mapping, paths, clipping,
// raster operations, text). Drawing is aliased; drawn pixels come out opaque, others keep their alpha.
//
// The files come from users and downloaded packs, so the reader checks every record's size, counts, object
// indexes and bitmap fields before it keeps the file: a file that fails is refused whole, and a played file
// is bounded in saved states, objects, points, bitmap pixels, pen widths, font heights and total work.
// EMF+ files play their plain EMF records, as GDI's enumeration does.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Exceptions.h"
#include "platform/Geometry.h"

class EMetafileError : public EFormatError {
    using EFormatError::EFormatError;
};

enum class TMetafileFormat { Enhanced, Placeable };

// How a pen combines with the pixels below it, in the order of the class library's pen modes.
enum class TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

// A pen or brush of the program's own that playback can use instead of the file's. Width is in the
// metafile's logical units, like a pen the file creates.
struct TMetafilePen {
    TColor Color = clBlack;
    TPenMode Mode = TPenMode::pmCopy;
    TPenStyle Style = TPenStyle::psSolid;
    int Width = 1;
};

struct TMetafileBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
    // A pattern bitmap, when set, is the brush and Color and Style are not used.
    std::shared_ptr<const TBitmap32> Bitmap;
};

// One record of a metafile: its type (the EMF record type or the WMF function number) and all its bytes.
struct TMetafileRecord {
    uint32_t Type = 0;
    std::span<const uint8_t> Bytes;
};

// A checked metafile. Immutable once read; safe to play from several threads at once.
class TMetafile {
public:
    // Raises EMetafileError for anything that is not a well-formed EMF or placeable WMF.
    explicit TMetafile(std::span<const uint8_t> data);
    ~TMetafile();
    TMetafile(const TMetafile&) = delete;
    TMetafile& operator=(const TMetafile&) = delete;

    TMetafileFormat Format() const { return FFormat; }
    // The picture frame in pixels at 96 per inch.
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    int RecordCount() const { return static_cast<int>(FOffsets.size()); }
    TMetafileRecord Record(int index) const;
    // Slots of the file's object table.
    int HandleCount() const { return FHandles; }

    // The frame in the units the records draw in (EMF: reference-device pixels; WMF: its own units).
    double FrameLeft() const { return FFrameLeft; }
    double FrameTop() const { return FFrameTop; }
    double FrameRight() const { return FFrameRight; }
    double FrameBottom() const { return FFrameBottom; }
    // EMF: reference-device pixels per millimetre, for the fixed mapping modes.
    double DevicePixelsPerMmX() const { return FPxPerMmX; }
    double DevicePixelsPerMmY() const { return FPxPerMmY; }

private:
    void ReadEnhanced();
    void ReadPlaceable();

    std::vector<uint8_t> FData;
    std::vector<uint32_t> FOffsets;
    TMetafileFormat FFormat = TMetafileFormat::Enhanced;
    double FWidth = 0, FHeight = 0;
    double FFrameLeft = 0, FFrameTop = 0, FFrameRight = 0, FFrameBottom = 0;
    double FPxPerMmX = 96 / 25.4, FPxPerMmY = 96 / 25.4;
    int FHandles = 1;
};

class TMetafilePlayer;

// The device context of one playback, handed to the record hook. The overrides stay in force until changed:
// while a pen (brush) override is set, every record that draws with the selected pen (brush) uses it
// instead, whatever the file selected, and the file's own selections only take effect once it is cleared.
class TMetafileDC {
public:
    void SetPenOverride(const TMetafilePen* pen);
    void SetBrushOverride(const TMetafileBrush* brush);
    // Plays one record onto the bitmap.
    void PlayRecord(const TMetafileRecord& record);
    // Slots of the file's object table.
    int ObjectCount() const;

private:
    friend class TMetafilePlayer;
    explicit TMetafileDC(TMetafilePlayer& player) : FPlayer(player) {}
    TMetafilePlayer& FPlayer;
};

using TMetafileRecordHook = std::function<void(TMetafileDC& dc, const TMetafileRecord& record)>;

// Plays the metafile into bitmap with its frame mapped onto dest (pixels, right and bottom excluded). Every
// record goes through hook, which plays it with dc.PlayRecord; without a hook every record plays as it is.
// Playback stops early once its work budget (a multiple of the bitmap's area) is spent.
void PlayMetafile(const TMetafile& metafile, TBitmap32& bitmap, const TRect& dest,
                  const TMetafileRecordHook& hook = {});

#pragma once
// Exports a rendered picture as a metafile: an enhanced metafile for ".emf", a placeable Windows metafile for
// ".wmf". Either holds the picture as one device-independent bitmap drawn at its own size. Metafiles are only
// written here; nothing reads them through the raster registry.

#include <string>

#include "imaging/dtpRasterFormats.h"

enum class TMetafileKind { Enhanced, Windows };

class TdtpRasterEMF : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpRasterEMF";

    // Writes Kind.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    // Writes a Windows metafile when the file name ends in ".wmf", else an enhanced one.
    void SaveToFile(const std::string& fileName, TBitmap32& bitmap) override;
    // The bitmap's rows are written as they come, the last band first (a DIB holds its rows bottom up).
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;
    void SaveBandsToFile(const std::string& fileName, TPictureBands& bands) override;

    TMetafileKind Kind = TMetafileKind::Enhanced;
};

// An enhanced metafile of one stretch-DIB record: the picture as a 32-bit bitmap at (0, 0) in its own size,
// on a reference device of 96 pixels per inch.
void SaveGraphicAsEmf(TStream& stream, const TBitmap32& graphic);
// A placeable Windows metafile (96 units per inch) of one stretch-DIB record holding a 24-bit bitmap. Sides
// above 32767 pixels do not fit its 16-bit coordinates and raise ERasterError.
void SaveGraphicAsWmf(TStream& stream, const TBitmap32& graphic);

// Adds the format to the raster registry as "Enhanced Metafiles", ".emf;.wmf;".
void RegisterEmfFormat();

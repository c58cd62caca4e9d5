#pragma once
// TIFF pictures: read through libtiff, bound at run time, and written by the program's own writer
// (Bmp2Tiff). The format stays registered without the library; reading then raises "Library for image
// format not loaded" while writing still works.

#include <string>

#include "imaging/dtpRasterFormats.h"

// The soname the TIFF unit binds at start-up.
inline constexpr const char* kLibTiffName = "libtiff.so.6";

// Binds libtiff from the given soname or path, replacing an earlier binding. TIFF reading becomes available
// only when every entry point the reader calls resolves. Called once at start-up (RegisterTifFormat does it);
// not to be called while a picture is being read.
bool LoadLibTiff(const std::string& library = kLibTiffName);
// Whether the TIFF reader is bound; the picture-file filter offers TIFF files only then.
bool LibTiffLoaded();

class TTifImage : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TTifImage";

    // Reads the page PageIndex (PageCount tells how many there are) as ARGB with straight alpha. Offsets in
    // the file count from the stream's position. Errors raise ERasterError with libtiff's message.
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // An uncompressed RGB file through WriteBitmapAsTiff.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;
};

// Opens TIFF files where a generic picture object is asked to: page 0, no size limit.
class TTifGraphic {
public:
    static constexpr const char* Extension = "TIF";
    static constexpr const char* Description = "Tiff Image";

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    TBitmap32& Bitmap() { return FBitmap; }
    const TBitmap32& Bitmap() const { return FBitmap; }

private:
    TBitmap32 FBitmap;
};

// Binds libtiff (once) and adds the format to the raster registry as "TIFF Image", ".tiff;.tif;", whether or
// not the library loaded.
void RegisterTifFormat();

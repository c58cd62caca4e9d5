#pragma once
// JPEG 2000 pictures through the program's own JPEG 2000 library (imaging/j2k), loaded by name from the
// program folder at start-up. The format stays registered without it; its operations then raise "Library
// for image format not loaded". Files only: the library reads and writes by file name.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/dtpRasterFormats.h"

inline constexpr const char* kJpeg2000LibraryName = "libJasPerLib.so";

// Binds the library from a path (by default the program folder's, else the installed program's library
// folder), replacing an earlier binding. Not to be
// called while a picture is being read or written.
bool LoadJpeg2000Library(const std::string& path = {});
void UnloadJpeg2000Library();
// Whether the library and its load entry point are bound; the picture-file filter offers JPEG 2000 only then.
bool Jpeg2000LibraryLoaded();

// The 8-bit palette or 24-bit picture the conversions work on: rows from the top without padding, 24-bit
// pixels as blue, green, red.
struct TJ2KBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    int BitsPerPixel = 24;  // 8 or 24
    std::vector<uint8_t> Pixels;
    // 8-bit pictures: 256 entries of blue, green, red.
    std::array<uint8_t, 768> Palette{};
};

// Loads a file into bitmap; an empty errorText means success. A file of more than three colour planes loads
// its first three and says so in errorText.
void J2KLoadBitmap(const std::string& fileName, std::string& errorText, TJ2KBitmap& bitmap);
// The same from bytes in memory (bytes not null; fileName's extension names the container) or from the file,
// at the smallest resolution level still twice maxSize when maxSize is above 0.
void J2KLoadBitmap(const std::string& fileName, const std::vector<uint8_t>* bytes, const TPoint& maxSize,
                   std::string& errorText, TJ2KBitmap& bitmap);
// Saves an 8 or 24-bit bitmap losslessly through a temporary file renamed over fileName; an empty errorText
// means success, and a failed save leaves the previous file as it was.
void J2KSaveBitmap(const std::string& fileName, std::string& errorText, const TJ2KBitmap& bitmap);

class TJ2KImage : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TJ2KImage";

    // Opaque pictures; failures raise ERasterError with the library's text.
    void LoadFromFile(const std::string& fileName, TBitmap32& bitmap, TPoint& maxSize,
                      int pageIndex) override;
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // The colour channels, losslessly; failures raise ERasterError with the library's text.
    void SaveToFile(const std::string& fileName, TBitmap32& bitmap) override;

private:
    void Load(const std::string& fileName, const std::vector<uint8_t>* bytes, const TPoint& maxSize,
              TBitmap32& bitmap);
};

// Opens JPEG 2000 files where a generic picture object is asked to; does nothing without the library.
class TJ2KGraphic {
public:
    static constexpr const char* Extension = "JP2";
    static constexpr const char* Description = "JPeg2000 Image";

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    TJ2KBitmap& Bitmap() { return FBitmap; }

private:
    TJ2KBitmap FBitmap;
};

// Binds the library (once) and adds the format to the raster registry as "JPeg2000 Image", ".jp2;", whether
// or not the library loaded.
void RegisterJ2KFormat();

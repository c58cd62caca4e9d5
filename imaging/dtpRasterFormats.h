#pragma once
// The registry of raster file formats and the image filer. Every picture the program reads or writes as a
// file or a byte stream goes through here: a format class is found by the extension of a file name (confirmed
// by content where the format can tell), then loads into or saves from a 32-bit bitmap.
//
// The registry is filled once at start-up by the format units' registration calls, in a fixed order that
// matters (the first matching entry wins), and is read-only afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Exceptions.h"
#include "platform/Geometry.h"
#include "platform/Streams.h"

using TRasterCapabilities = uint16_t;

inline constexpr TRasterCapabilities rcLoadFromStream = 0x0001;
inline constexpr TRasterCapabilities rcLoadFromFile = 0x0002;
inline constexpr TRasterCapabilities rcSaveToStream = 0x0004;
// Only formats with this bit are found for saving.
inline constexpr TRasterCapabilities rcSaveToFile = 0x0008;
inline constexpr TRasterCapabilities rcTransparency = 0x0040;

// The exception of every message of the imaging layer.
class ERasterError : public Exception {
    using Exception::Exception;
};

inline constexpr TPoint DefaultMaxImageSize{4000, 4000};

class TdtpRaster;
class TPictureBands;

// What a class reference gives in the registry: the class's name, a way to make an object of it, and its
// class function CanLoad. Use RasterClassOf<T>() to get the one reference of a format class.
struct TdtpRasterClassRef {
    const char* ClassName;
    std::unique_ptr<TdtpRaster> (*New)();
    bool (*CanLoad)(TStream* stream);

    // A new object with PageCount 1 and the class's registered flags.
    std::unique_ptr<TdtpRaster> Create() const;
};
using TdtpRasterClass = const TdtpRasterClassRef*;

// T derives from TdtpRaster, has a default constructor and a `static constexpr const char* ClassName`; it may
// hide the base's static CanLoad with its own.
template <class T>
TdtpRasterClass RasterClassOf()
{
    static const TdtpRasterClassRef ref{T::ClassName, [] { return std::unique_ptr<TdtpRaster>(new T); },
                                        &T::CanLoad};
    return &ref;
}

// The base of every format class. A format overrides the operations it supports.
class TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpRaster";

    virtual ~TdtpRaster() = default;

    // Whether the format recognises the content at the stream's position; restores the position. The base
    // cannot tell and accepts everything, also no stream at all.
    static bool CanLoad(TStream* stream) { return true; }

    virtual void LoadFromFile(const std::string& fileName, TBitmap32& bitmap, TPoint& maxSize, int pageIndex);
    virtual void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex);
    virtual void SaveToStream(TStream& stream, TBitmap32& bitmap);
    virtual void SaveToFile(const std::string& fileName, TBitmap32& bitmap);
    // Whether the format writes its rows as they come (SaveBandsToStream), with its present settings.
    virtual bool CanSaveBands() const { return false; }
    virtual void SaveBandsToStream(TStream& stream, TPictureBands& bands);
    virtual void SaveBandsToFile(const std::string& fileName, TPictureBands& bands);

    TRasterCapabilities Flags = 0;
    // The resolution a written picture declares, in dots per inch, so that it prints at the size it was
    // made for; 0 declares none (a format's own default then).
    double Dpi = 0;
    // Full size of the picture last read, before any reduction to the maximum size.
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t PageCount = 1;
    // Bytes read or written by the last file operation of the base class.
    int64_t Size = 0;
};

struct TRasterClassHolder {
    TdtpRasterClass RasterClass = nullptr;
    std::string Description;
    std::string ClassName;
    // Lower case, each extension with its dot and followed by ";": ".bmp;.dib;".
    std::string Extensions;
    TRasterCapabilities Flags = 0;
};

// A resolution in dots per inch as whole dots per metre, the unit PNG and BMP files keep; 0 for a resolution
// that is no positive number or too large for the files' 32 bits.
uint32_t DotsPerMetre(double dpi);

// The registered formats in registration order.
std::vector<TRasterClassHolder>& RasterClassList();

// Replaces the entry of a class already registered (keeping its place), else appends one.
void RegisterRasterFormat(TdtpRasterClass rasterClass, const std::string& description,
                          const std::string& extensions, TRasterCapabilities flags);
// The first format whose extension list holds the file name's extension as a whole entry; nullptr when none
// does or the name has no extension.
TdtpRasterClass FindRasterClass(const std::string& fileName);
// 0 for a class that is not registered.
TRasterCapabilities GetRasterFlags(TdtpRasterClass rasterClass);

// The extension of a file name with its dot (".png"), or empty; a dot in a folder name does not count.
std::string ExtractFileExt(const std::string& fileName);

// Loads a picture from a stream through a short-lived filer. A maxSize of 0 x 0 keeps 4000 x 4000.
void LoadBitmapFromStream(TStream& stream, const std::string& extensionHint, TBitmap32& bitmap,
                          TPoint maxSize, int pageIndex);

class TdtpImageFiler {
public:
    TdtpImageFiler() = default;
    TdtpImageFiler(const TdtpImageFiler&) = delete;
    TdtpImageFiler& operator=(const TdtpImageFiler&) = delete;

    const std::string& Extension() const { return FExtension; }
    // A new text frees the format object, so the next operation chooses afresh.
    void SetExtension(const std::string& text);
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& text);

    // Not owned; when set it is read or written instead of the file.
    TStream* Stream() const { return FStream; }
    void SetStream(TStream* stream) { FStream = stream; }

    TdtpRaster* Raster() const { return FRaster.get(); }

    bool CanLoadFromStream() const;
    bool CanSaveToStream() const;

    // Chooses and creates the format object by extension, then by content; does nothing when one is set.
    void DetectFormat();
    // The first format that lists the extension and can write files.
    static TdtpRasterClass FindSaveFormat(const std::string& extension);

    void Load(TBitmap32* bitmap);
    void Save(TBitmap32* bitmap);

    int32_t MaxWidth = DefaultMaxImageSize.X;
    int32_t MaxHeight = DefaultMaxImageSize.Y;
    int32_t PageIndex = 0;
    int32_t PageCount = 0;
    // Bytes read or written by the last Load or Save.
    int64_t Size = 0;

private:
    std::string FExtension;
    std::string FFileName;
    TStream* FStream = nullptr;
    std::unique_ptr<TdtpRaster> FRaster;
};

// ---- Windows bitmaps and JPEG ----

// Windows bitmap files through the program's one BMP codec (platform/BmpCodec).
class TdtpBmpFormat : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpBmpFormat";

    // 32-bit files keep their fourth byte as alpha unless it is 0 everywhere (such files never had alpha);
    // other depths load opaque. With rcTransparency in Flags, the bottom-left colour becomes transparent.
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // An uncompressed file of BitsPerPixel bits.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;

    // 16, 24 or 32. Only an export that asks for less writes less: 32 keeps the alpha of document pictures.
    int BitsPerPixel = 32;
};

// The bands' rows as a bitmap file or a metafile's DIB holds them: from the bottom one up, band by band from
// the last, each row bitsPerPixel deep and padded to four bytes.
void WriteDibRows(TStream& stream, TPictureBands& bands, int bitsPerPixel);

class TdtpJpgFormat : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpJpgFormat";

    // Quality is the process-wide JpegQuality of this moment.
    TdtpJpgFormat();

    // Decodes at 1/1, 1/2, 1/4 or 1/8 of the full size (ScaleDenominator), opaque. Grey, colour and CMYK
    // files are read.
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // A baseline file of the colour channels at Quality; alpha is dropped.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;

    // The reduction for a picture of width x height and a maximum size: halved while both sides stay at least
    // twice the maximum after halving, at most to 1/8.
    static int ScaleDenominator(int32_t width, int32_t height, const TPoint& maxSize);

    // 1..100; anything else writes at the default quality.
    int32_t Quality = 0;
};

// Add the formats to the raster registry: "Windows Bitmap" (".bmp;.dib;") and "JPEG images"
// (".jpg;.jp;.jpeg;").
void RegisterBmpFormat();
void RegisterJpgFormat();

#include "imaging/dtpRasterTIF.h"

// Types and prototypes only: the library itself is opened at run time.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "imaging/Bmp2Tiff.h"
#include "platform/DynamicLibrary.h"

namespace {

// libtiff's own allocations for one file (strips, tiles, tag arrays) stop here; the picture buffer is
// bounded by the bitmap cap before it is allocated.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{1} << 30;

struct TLibTiff {
    TDynamicLibrary Library;
    decltype(&_TIFFfree) Free = nullptr;
    decltype(&_TIFFmalloc) Malloc = nullptr;
    decltype(&TIFFClose) Close = nullptr;
    decltype(&TIFFGetField) GetField = nullptr;
    decltype(&TIFFReadRGBAImage) ReadRGBAImage = nullptr;
    decltype(&TIFFClientOpenExt) ClientOpenExt = nullptr;
    decltype(&TIFFNumberOfDirectories) NumberOfDirectories = nullptr;
    decltype(&TIFFSetDirectory) SetDirectory = nullptr;
    decltype(&TIFFOpenOptionsAlloc) OptionsAlloc = nullptr;
    decltype(&TIFFOpenOptionsFree) OptionsFree = nullptr;
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) OptionsSetMaxSingleMemAlloc = nullptr;
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) OptionsSetErrorHandler = nullptr;
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) OptionsSetWarningHandler = nullptr;

    // True only when every entry point resolved: a reader never calls through a null pointer.
    bool Bind()
    {
        const TDynamicLibrary& l = Library;
        return l.Loaded() && l.Bind(Free, "_TIFFfree") && l.Bind(Malloc, "_TIFFmalloc") &&
               l.Bind(Close, "TIFFClose") && l.Bind(GetField, "TIFFGetField") &&
               l.Bind(ReadRGBAImage, "TIFFReadRGBAImage") && l.Bind(ClientOpenExt, "TIFFClientOpenExt") &&
               l.Bind(NumberOfDirectories, "TIFFNumberOfDirectories") &&
               l.Bind(SetDirectory, "TIFFSetDirectory") && l.Bind(OptionsAlloc, "TIFFOpenOptionsAlloc") &&
               l.Bind(OptionsFree, "TIFFOpenOptionsFree") &&
               l.Bind(OptionsSetMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc") &&
               l.Bind(OptionsSetErrorHandler, "TIFFOpenOptionsSetErrorHandlerExtR") &&
               l.Bind(OptionsSetWarningHandler, "TIFFOpenOptionsSetWarningHandlerExtR");
    }
};

// Set at start-up and only read afterwards, also from the resource thread.
std::unique_ptr<TLibTiff> gLibTiff;
bool gLibTiffTried = false;

// The stream a TIFF is read from; offsets in the file count from Start.
struct TTiffClient {
    TStream* Stream;
    int64_t Start;
};

// The first error libtiff reports while one file is read, with its arguments filled in. Each open gets its
// own, so pictures decoding on two threads do not mix their messages.
struct TTiffMessages {
    std::string First;

    std::string Or(const char* fallback) const { return First.empty() ? fallback : First; }
};

int TiffErrorHandler(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    auto* messages = static_cast<TTiffMessages*>(userData);
    if (!messages->First.empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    messages->First = module && *module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

// Warnings (an unknown tag, a Software text without its zero) do not stop reading and are not shown.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The client procedures run inside libtiff, so no exception may leave them.
tmsize_t TiffStreamRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* client = static_cast<TTiffClient*>(handle);
    if (size < 0) return -1;
    try {
        return static_cast<tmsize_t>(client->Stream->Read(buffer, static_cast<size_t>(size)));
    } catch (const std::exception&) {
        return -1;
    }
}

tmsize_t TiffStreamWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t TiffStreamSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* client = static_cast<TTiffClient*>(handle);
    constexpr auto kFailed = static_cast<toff_t>(-1);
    try {
        TStream& stream = *client->Stream;
        int64_t base = client->Start;
        if (whence == SEEK_CUR)
            base = stream.Position();
        else if (whence == SEEK_END)
            base = stream.Size();
        else if (whence != SEEK_SET)
            return kFailed;
        // Offsets arrive unsigned; a backward move from the current position wraps round.
        const auto target = static_cast<int64_t>(static_cast<uint64_t>(base) + offset);
        if (target < client->Start) return kFailed;
        stream.SetPosition(target);
        return static_cast<toff_t>(target - client->Start);
    } catch (const std::exception&) {
        return kFailed;
    }
}

int TiffStreamClose(thandle_t)
{
    return 0;
}

toff_t TiffStreamSize(thandle_t handle)
{
    auto* client = static_cast<TTiffClient*>(handle);
    try {
        const int64_t size = client->Stream->Size() - client->Start;
        return size > 0 ? static_cast<toff_t>(size) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

int TiffStreamMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void TiffStreamUnmap(thandle_t, void*, toff_t) {}

class TTiffFile {
public:
    TTiffFile(const TLibTiff& lib, TTiffClient& client, TTiffMessages& messages) : FLib(lib)
    {
        TIFFOpenOptions* options = lib.OptionsAlloc();
        if (!options) throw std::bad_alloc();
        lib.OptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
        lib.OptionsSetErrorHandler(options, TiffErrorHandler, &messages);
        lib.OptionsSetWarningHandler(options, IgnoreWarning, nullptr);
        FTiff = lib.ClientOpenExt("", "r", &client, TiffStreamRead, TiffStreamWrite, TiffStreamSeek,
                                  TiffStreamClose, TiffStreamSize, TiffStreamMap, TiffStreamUnmap, options);
        lib.OptionsFree(options);
        if (!FTiff) throw ERasterError(messages.Or("Cannot open TIFF file"));
    }
    ~TTiffFile() { FLib.Close(FTiff); }
    TTiffFile(const TTiffFile&) = delete;
    TTiffFile& operator=(const TTiffFile&) = delete;

    TIFF* Handle() const { return FTiff; }

private:
    const TLibTiff& FLib;
    TIFF* FTiff = nullptr;
};

// libtiff hands back premultiplied (associated) alpha whatever the file holds; bitmaps keep straight alpha.
TColor32 StraightArgb(uint32_t abgr)
{
    const uint32_t a = TIFFGetA(abgr);
    uint32_t r = TIFFGetR(abgr), g = TIFFGetG(abgr), b = TIFFGetB(abgr);
    if (a > 0 && a < 255) {
        const auto unpremultiply = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
        r = unpremultiply(r);
        g = unpremultiply(g);
        b = unpremultiply(b);
    }
    return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace

bool LoadLibTiff(const std::string& library)
{
    gLibTiffTried = true;
    auto lib = std::make_unique<TLibTiff>();
    lib->Library = TDynamicLibrary(library);
    if (lib->Bind())
        gLibTiff = std::move(lib);
    else
        gLibTiff.reset();
    return LibTiffLoaded();
}

bool LibTiffLoaded()
{
    return gLibTiff != nullptr;
}

void TTifImage::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint&, int pageIndex)
{
    if (!gLibTiff) throw ERasterError("Library for image format not loaded");
    const TLibTiff& lib = *gLibTiff;
    TTiffClient client{&stream, stream.Position()};
    TTiffMessages messages;
    TTiffFile file(lib, client, messages);
    TIFF* tiff = file.Handle();

    PageCount = static_cast<int32_t>(std::min<tdir_t>(lib.NumberOfDirectories(tiff), INT32_MAX));
    if (pageIndex < 0 || pageIndex >= PageCount) throw ERasterError("Requested non-existing page");
    if (!lib.SetDirectory(tiff, static_cast<tdir_t>(pageIndex)))
        throw ERasterError(messages.Or("Cannot read TIFF directory"));

    uint32_t width = 0, height = 0;
    if (!lib.GetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !lib.GetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
        throw ERasterError(messages.Or("TIFF image has no size"));
    if (uint64_t{width} * height > TBitmap32::kMaxPixels) throw ERasterError("TIFF image is too large");
    Width = static_cast<int32_t>(width);
    Height = static_cast<int32_t>(height);

    const size_t pixels = size_t{width} * height;
    std::unique_ptr<uint32_t, decltype(lib.Free)> raster(
        static_cast<uint32_t*>(lib.Malloc(static_cast<tmsize_t>(pixels * 4))), lib.Free);
    if (!raster) throw std::bad_alloc();
    // Stop at the first damaged strip: a half-decoded picture must not pass for a good one.
    if (!lib.ReadRGBAImage(tiff, width, height, raster.get(), 1))
        throw ERasterError(messages.Or("Cannot read TIFF image"));

    bitmap.SetSize(Width, Height);
    // libtiff delivers the bottom row first.
    for (uint32_t i = 0; i < height; ++i) {
        const uint32_t* source = raster.get() + size_t{i} * width;
        TColor32* target = bitmap.ScanLine(static_cast<int>(height - 1 - i));
        for (uint32_t x = 0; x < width; ++x) target[x] = StraightArgb(source[x]);
    }
    stream.Seek(0, TSeekOrigin::soEnd);
}

void TTifImage::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    WriteBitmapAsTiff(stream, bitmap);
}

void TTifGraphic::LoadFromFile(const std::string& fileName)
{
    TdtpImageFiler filer;
    filer.SetFileName(fileName);
    filer.Load(&FBitmap);
}

void TTifGraphic::SaveToFile(const std::string& fileName) const
{
    TdtpImageFiler filer;
    filer.SetFileName(fileName);
    TBitmap32 copy;
    copy.Assign(FBitmap);
    filer.Save(&copy);
}

void RegisterTifFormat()
{
    if (!gLibTiffTried) LoadLibTiff(kLibTiffName);
    RegisterRasterFormat(RasterClassOf<TTifImage>(), "TIFF Image", ".tiff;.tif;", 0x206F);
}

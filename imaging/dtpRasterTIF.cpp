#include "imaging/dtpRasterTIF.h"

// Types and prototypes only: the library itself is opened at run time.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "imaging/Bmp2Tiff.h"
#include "platform/DynamicLibrary.h"

namespace {

// libtiff's own allocations for one file (strips, tiles, tag arrays) stop here; the bitmap is bounded by its
// cap and by the data the file holds before it is allocated.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{1} << 30;
// The pixels decoded before they go into the bitmap: 4 MB of RGBA.
constexpr uint32_t kBandPixels = uint32_t{1} << 20;

struct TLibTiff {
    TDynamicLibrary Library;
    decltype(&TIFFClose) Close = nullptr;
    decltype(&TIFFGetField) GetField = nullptr;
    decltype(&TIFFRGBAImageOK) RGBAImageOK = nullptr;
    decltype(&TIFFRGBAImageBegin) RGBAImageBegin = nullptr;
    decltype(&TIFFRGBAImageGet) RGBAImageGet = nullptr;
    decltype(&TIFFRGBAImageEnd) RGBAImageEnd = nullptr;
    decltype(&TIFFIsTiled) IsTiled = nullptr;
    decltype(&TIFFNumberOfStrips) NumberOfStrips = nullptr;
    decltype(&TIFFNumberOfTiles) NumberOfTiles = nullptr;
    decltype(&TIFFGetStrileByteCount) GetStrileByteCount = nullptr;
    decltype(&TIFFScanlineSize64) ScanlineSize64 = nullptr;
    decltype(&TIFFTileSize64) TileSize64 = nullptr;
    decltype(&TIFFReadScanline) ReadScanline = nullptr;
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
        return l.Loaded() && l.Bind(Close, "TIFFClose") && l.Bind(GetField, "TIFFGetField") &&
               l.Bind(RGBAImageOK, "TIFFRGBAImageOK") && l.Bind(RGBAImageBegin, "TIFFRGBAImageBegin") &&
               l.Bind(RGBAImageGet, "TIFFRGBAImageGet") && l.Bind(RGBAImageEnd, "TIFFRGBAImageEnd") &&
               l.Bind(IsTiled, "TIFFIsTiled") && l.Bind(NumberOfStrips, "TIFFNumberOfStrips") &&
               l.Bind(NumberOfTiles, "TIFFNumberOfTiles") &&
               l.Bind(GetStrileByteCount, "TIFFGetStrileByteCount") &&
               l.Bind(ScanlineSize64, "TIFFScanlineSize64") && l.Bind(TileSize64, "TIFFTileSize64") &&
               l.Bind(ReadScanline, "TIFFReadScanline") &&
               l.Bind(ClientOpenExt, "TIFFClientOpenExt") &&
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

// The most bytes of samples one byte of a strip or tile can decode to, by compression scheme: a file must
// hold data enough for the picture it claims, as with the other formats, before anything is allocated for it.
uint64_t MaxExpansion(uint16_t compression)
{
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;  // two bytes make at most 128
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE:
            return 1032;
        case COMPRESSION_LZW:
            return 4096;  // a code of 12 bits stands for at most 4096 bytes
        default:
            // JPEG, fax and the newer coders: only claims beyond any real picture are refused.
            return 16384;
    }
}

// The decoded bytes the picture claims set against the data its strips or tiles hold (counted no further
// than the stream reaches: strips that share one run of bytes count it once at most).
void CheckDataSize(const TLibTiff& lib, TIFF* tiff, const TTiffClient& client, uint32_t height)
{
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    lib.GetField(tiff, TIFFTAG_COMPRESSION, &compression);
    lib.GetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
    lib.GetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool tiled = lib.IsTiled(tiff) != 0;
    const uint32_t units = tiled ? lib.NumberOfTiles(tiff) : lib.NumberOfStrips(tiff);
    // Decoded bytes: whole tiles, or rows of every sample plane.
    const double claimed = tiled ? static_cast<double>(lib.TileSize64(tiff)) * units
                                 : static_cast<double>(lib.ScanlineSize64(tiff)) * height *
                                       (planar == PLANARCONFIG_SEPARATE ? std::max<uint16_t>(1, samples) : 1);
    const uint64_t available =
        static_cast<uint64_t>(std::max<int64_t>(0, client.Stream->Size() - client.Start));
    const uint64_t expansion = MaxExpansion(compression);
    // Every strip or tile holds one byte at least.
    if (units > available) throw ERasterError("TIFF image data is too short for its size");
    uint64_t data = 0;
    for (uint32_t i = 0; i < units && data < available; ++i) {
        data += lib.GetStrileByteCount(tiff, i);
        if (static_cast<double>(std::min(data, available)) * expansion >= claimed) return;
    }
    if (static_cast<double>(std::min(data, available)) * expansion < claimed)
        throw ERasterError("TIFF image data is too short for its size");
}

// libtiff's converter to RGBA from any photometric and layout, asked for rows top down a band at a time.
class TRgbaImage {
public:
    TRgbaImage(const TLibTiff& lib, TIFF* tiff, TTiffMessages& messages) : FLib(lib), FMessages(messages)
    {
        char error[1024] = "";
        if (!lib.RGBAImageOK(tiff, error) || !lib.RGBAImageBegin(&FImage, tiff, 1, error))
            throw ERasterError(messages.Or(*error ? error : "Cannot read TIFF image"));
        FImage.req_orientation = ORIENTATION_TOPLEFT;
        FTiff = tiff;
    }
    ~TRgbaImage() { FLib.RGBAImageEnd(&FImage); }
    TRgbaImage(const TRgbaImage&) = delete;
    TRgbaImage& operator=(const TRgbaImage&) = delete;

    // The rows one strip or one row of tiles holds.
    uint32_t RowsPerUnit() const
    {
        uint32_t rows = 0;
        if (FLib.IsTiled(FTiff))
            FLib.GetField(FTiff, TIFFTAG_TILELENGTH, &rows);
        else
            FLib.GetField(FTiff, TIFFTAG_ROWSPERSTRIP, &rows);
        return rows;
    }

    // True when the rows come in order as they are decoded: one strip is decoded once, however many bands
    // it is read in, with no buffer for the whole strip. libtiff's own reading decodes a strip from its start
    // for every band, and holds the whole strip while it does: a picture of one deflated strip would cost
    // some times its decoding, and its size again in memory.
    bool Sequential(uint32_t band) const
    {
        uint16_t planar = PLANARCONFIG_CONTIG;
        FLib.GetField(FTiff, TIFFTAG_PLANARCONFIG, &planar);
        return !FLib.IsTiled(FTiff) && planar == PLANARCONFIG_CONTIG && RowsPerUnit() > band &&
               FImage.photometric != PHOTOMETRIC_YCBCR && FImage.orientation == ORIENTATION_TOPLEFT &&
               FImage.put.contig != nullptr;
    }

    // Rows top .. top + count - 1 into a buffer of count x width values, top row first.
    void Read(uint32_t top, uint32_t count, uint32_t* buffer)
    {
        if (FSequential) {
            // The samples of the rows, in order from the first, then libtiff's conversion of them.
            const auto scanline = static_cast<size_t>(FLib.ScanlineSize64(FTiff));
            FSamples.resize(scanline * count);
            for (uint32_t i = 0; i < count; ++i)
                if (FLib.ReadScanline(FTiff, FSamples.data() + scanline * i, top + i, 0) < 0)
                    throw ERasterError(FMessages.Or("Cannot read TIFF image"));
            FImage.put.contig(&FImage, buffer, 0, top, FImage.width, count, 0, 0, FSamples.data());
            return;
        }
        FImage.row_offset = static_cast<int>(top);
        FImage.col_offset = 0;
        // Stop at the first damaged strip: a half-decoded picture must not pass for a good one.
        if (!FLib.RGBAImageGet(&FImage, buffer, FImage.width, count))
            throw ERasterError(FMessages.Or("Cannot read TIFF image"));
    }

    // Reads the rows in order from now on (see Sequential).
    void ReadInOrder() { FSequential = true; }

private:
    const TLibTiff& FLib;
    TTiffMessages& FMessages;
    TIFF* FTiff = nullptr;
    TIFFRGBAImage FImage{};
    bool FSequential = false;
    std::vector<uint8_t> FSamples;
};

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

void TTifImage::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex)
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

    CheckDataSize(lib, tiff, client, height);

    // Every f x f block of the picture becomes one pixel when a maximum size asks for less.
    uint32_t f = 1;
    if (maxSize.X > 0 && maxSize.Y > 0)
        f = std::max<uint32_t>(
            1, std::min(width / static_cast<uint32_t>(maxSize.X), height / static_cast<uint32_t>(maxSize.Y)));
    TRgbaImage image(lib, tiff, messages);
    bitmap.SetSize(static_cast<int>((width + f - 1) / f), static_cast<int>((height + f - 1) / f));
    // Rows are decoded a strip or a band of some megabytes at a time, each straight into the bitmap.
    // Whole strips while they fit; a band of one strip decodes that strip from its start again, so a huge
    // strip is taken in at most 16 bands.
    const uint32_t unit = std::clamp<uint32_t>(image.RowsPerUnit(), 1, height);
    uint32_t band = std::max(1u, kBandPixels / width);
    if (image.Sequential(band)) {
        image.ReadInOrder();
    } else {
        const uint32_t cap = std::max(band, unit / 16);
        band = unit <= cap ? cap / unit * unit : cap;
    }
    band = std::max(f, band / f * f);
    std::vector<uint32_t> rows(size_t{width} * band);
    std::vector<uint32_t> sums(f > 1 ? static_cast<size_t>(bitmap.Width()) * 4 : 0);
    for (uint32_t top = 0; top < height; top += band) {
        const uint32_t count = std::min(band, height - top);
        image.Read(top, count, rows.data());
        if (f == 1) {
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t* source = rows.data() + size_t{i} * width;
                TColor32* target = bitmap.ScanLine(static_cast<int>(top + i));
                for (uint32_t x = 0; x < width; ++x) target[x] = StraightArgb(source[x]);
            }
            continue;
        }
        for (uint32_t i = 0; i < count; i += f) {
            // The average of a block in premultiplied values, as libtiff delivers them.
            std::fill(sums.begin(), sums.end(), 0u);
            const uint32_t blockRows = std::min(f, count - i);
            for (uint32_t r = 0; r < blockRows; ++r) {
                const uint32_t* source = rows.data() + size_t{i + r} * width;
                for (uint32_t x = 0; x < width; ++x) {
                    uint32_t* sum = sums.data() + size_t{x / f} * 4;
                    sum[0] += TIFFGetA(source[x]), sum[1] += TIFFGetR(source[x]);
                    sum[2] += TIFFGetG(source[x]), sum[3] += TIFFGetB(source[x]);
                }
            }
            TColor32* target = bitmap.ScanLine(static_cast<int>((top + i) / f));
            for (int x = 0; x < bitmap.Width(); ++x) {
                const uint32_t blockColumns = std::min(f, width - static_cast<uint32_t>(x) * f);
                const uint32_t n = blockColumns * blockRows;
                const uint32_t* sum = sums.data() + size_t(x) * 4;
                const auto mean = [n](uint32_t v) { return (v + n / 2) / n; };
                target[x] =
                    StraightArgb(mean(sum[0]) << 24 | mean(sum[3]) << 16 | mean(sum[2]) << 8 | mean(sum[1]));
            }
        }
    }
    stream.Seek(0, TSeekOrigin::soEnd);
}

void TTifImage::SaveToStream(TStream& stream, TBitmap32& bitmap)
{
    WriteBitmapAsTiff(stream, bitmap, Dpi);
}

void TTifImage::SaveBandsToStream(TStream& stream, TPictureBands& bands)
{
    WriteBandsAsTiff(stream, bands, Dpi);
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

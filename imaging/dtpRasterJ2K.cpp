/*
 * Reads and writes JPEG 2000 pictures through a library bound at run time and held in one global,
 * gJasPerLib. LoadJpeg2000Library binds the required entry points, plus an optional one for
 * reading from memory. J2KLoadBitmap has the library fill a TImageContainer, copies it into a
 * TJ2KBitmap and frees the container through a guard. TJ2KImage turns that blue-green-red layout
 * into opaque 32-bit pixels and back. Saving goes through J2KSaveBitmap, which writes a temporary
 * file and commits it only on success.
 */
#include "imaging/dtpRasterJ2K.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "imaging/j2k/TImageContainer.h"
#include "platform/DynamicLibrary.h"

namespace {

// The function pointers come from Library, so they are kept in the same object and dropped
// together with it when gJasPerLib is reset.
struct TJasPerLib {
    TDynamicLibrary Library;
    TLibLoadImage LoadImage = nullptr;
    TLibSaveImage SaveImage = nullptr;
    TLibFreeImage FreeImage = nullptr;
    TLibLoadImageEx LoadImageEx = nullptr;  // null when the library predates it
};

// Set at start-up and only read afterwards, also from the resource thread.
std::unique_ptr<TJasPerLib> gJasPerLib;
// Set by every LoadJpeg2000Library call, whether or not the binding worked, so RegisterJ2KFormat
// tries the default path at most once.
bool gJasPerLibTried = false;

// Load searches errorText for this exact phrase to tell this warning from a failure, so the
// message below must be built from this same constant.
const char* const kOnlyThreePlanes = "only 3 were loaded";

std::string ExtensionWithoutDot(const std::string& fileName)
{
    const std::string extension = ExtractFileExt(fileName);
    return extension.empty() ? extension : extension.substr(1);
}

// Load passes " " and save passes "", so an unknown code -7 reads "Error in bitmap data (-7)" when
// loading and "Error in bitmap data(-7)" when saving.
std::string ResultText(int result, const char* separator)
{
    switch (result) {
        case kContainerCannotOpen:
            return "Unable to open file";
        case kContainerBadData:
            return "Error in bitmap data";
        case kContainerBadPixelFormat:
            return "Invalid pixel Format";
        default:
            return "Error in bitmap data" + std::string(separator) + "(" + std::to_string(result) + ")";
    }
}

// Frees what the library allocated, whatever happens to the conversion.
struct TContainerGuard {
    // Refers into *gJasPerLib, so the library must stay bound until the guard is destroyed.
    const TJasPerLib& Lib;
    TImageContainer& Container;
    ~TContainerGuard() { Lib.FreeImage(&Container); }
};

void ContainerToBitmap(const TImageContainer& container, std::string& errorText, TJ2KBitmap& bitmap)
{
    // The low four bits give the component count and the higher bits carry flags such as
    // kContainerPlanar; at most three components are copied.
    const int stored = container.Format & 15;
    const int c = std::min(stored, 3);
    if (c == 0) {
        errorText = "Unsupported bitmap Format";
        return;
    }
    if (container.Width <= 0 || container.Height <= 0 || !container.Data ||
        int64_t{container.Width} * container.Height > TBitmap32::kMaxPixels) {
        errorText = "Error in bitmap data";
        return;
    }
    // Two components are refused, and the bitmap is reset so no earlier size or pixels stay
    // behind; the two checks above leave bitmap untouched.
    if (c == 2) {
        errorText = "Unsupported pixel Format";
        bitmap = TJ2KBitmap{};
        return;
    }
    const size_t pixels = size_t(container.Width) * size_t(container.Height);
    bitmap.Width = container.Width;
    bitmap.Height = container.Height;
    bitmap.BitsPerPixel = c == 1 ? 8 : 24;
    bitmap.Pixels.assign(pixels * c, 0);
    // Planar data keeps component k of pixel i at k*pixels+i, interleaved data at i*stored+k. For
    // example, with 2 pixels and 3 planes, the third component of pixel 1 is at 2*2+1 = 5.
    const bool planar = (container.Format & kContainerPlanar) && stored > 1;
    // Every stored component is read in place; the planes beyond the third are skipped.
    for (size_t i = 0; i < pixels; ++i)
        for (int k = 0; k < c; ++k)
            bitmap.Pixels[i * c + k] =
                planar ? container.Data[k * pixels + i] : container.Data[i * stored + k];
    // Without a library palette, entry i becomes (i, i, i), so single-component values show as
    // grey levels.
    if (c == 1) {
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                bitmap.Palette[3 * i + k] =
                    container.Palette ? container.Palette[3 * i + k] : static_cast<uint8_t>(i);
    }
    // Only a warning: the first three planes are already copied, and Load lets this message
    // through.
    if (stored > 3) {
        char text[96];
        std::snprintf(text, sizeof text, "The image contains %d color planes, %s", stored, kOnlyThreePlanes);
        errorText = text;
    }
}

// A build tree keeps the library beside the program; an installed program keeps it in its own library
// folder, found from the executable's place so that the installed tree can move as a whole.
std::string ProgramLibraryPath()
{
    const std::string beside = ProgramFolder() + kJpeg2000LibraryName;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) return beside;
    return ProgramFolder() + SC_PROGRAM_LIBRARY_FOLDER + "/" + kJpeg2000LibraryName;
}

}  // namespace

bool LoadJpeg2000Library(const std::string& path)
{
    // Marked before binding, so a failed attempt also counts as tried.
    gJasPerLibTried = true;
    auto lib = std::make_unique<TJasPerLib>();
    lib->Library = TDynamicLibrary(path.empty() ? ProgramLibraryPath() : path);
    // The three required entry points are bound in order; && stops at the first one that fails.
    const bool bound = lib->Library.Bind(lib->LoadImage, "LibLoadImage") &&
                       lib->Library.Bind(lib->SaveImage, "LibSaveImage") &&
                       lib->Library.Bind(lib->FreeImage, "LibFreeImage");
    // The optional reader is cleared explicitly when it does not bind, so the loaders fall back to
    // LoadImage.
    if (bound && !lib->Library.Bind(lib->LoadImageEx, "LibLoadImageEx")) lib->LoadImageEx = nullptr;
    // A failed bind also drops any earlier binding, so after a failed reload no library is loaded
    // at all.
    if (bound)
        gJasPerLib = std::move(lib);
    else
        gJasPerLib.reset();
    return Jpeg2000LibraryLoaded();
}

void UnloadJpeg2000Library()
{
    gJasPerLib.reset();
}

bool Jpeg2000LibraryLoaded()
{
    return gJasPerLib != nullptr;
}

void J2KLoadBitmap(const std::string& fileName, std::string& errorText, TJ2KBitmap& bitmap)
{
    J2KLoadBitmap(fileName, nullptr, TPoint{0, 0}, errorText, bitmap);
}

void J2KLoadBitmap(const std::string& fileName, const std::vector<uint8_t>* bytes, const TPoint& maxSize,
                   std::string& errorText, TJ2KBitmap& bitmap)
{
    errorText.clear();
    // Reading from memory needs LoadImageEx, because the older entry point reads only by file
    // name.
    if (!gJasPerLib || (bytes && !gJasPerLib->LoadImageEx)) {
        errorText = "Library for image format not loaded";
        return;
    }
    TImageContainer container{};
    const std::string extension = ExtensionWithoutDot(fileName);
    // With LoadImageEx, exactly one of bytes or file name is passed and the other is null; with
    // the older entry point, maxSize is not used.
    const int result =
        gJasPerLib->LoadImageEx
            ? gJasPerLib->LoadImageEx(bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0,
                                      bytes ? nullptr : fileName.c_str(), extension.c_str(), maxSize.X,
                                      maxSize.Y, &container)
            : gJasPerLib->LoadImage(fileName.c_str(), extension.c_str(), &container);
    // Built right after the call, so FreeImage runs on the error return below and also when
    // ContainerToBitmap throws while allocating.
    TContainerGuard guard{*gJasPerLib, container};
    if (result != 0) {
        errorText = ResultText(result, " ");
        return;
    }
    ContainerToBitmap(container, errorText, bitmap);
}

void J2KSaveBitmap(const std::string& fileName, std::string& errorText, const TJ2KBitmap& bitmap)
{
    errorText.clear();
    if (!gJasPerLib) {
        errorText = "Library for image format not loaded";
        return;
    }
    const int components = bitmap.BitsPerPixel == 8 ? 1 : bitmap.BitsPerPixel == 24 ? 3 : 0;
    // Pixels must be exactly Width x Height x components bytes: rows have no padding.
    if (components == 0 || bitmap.Width <= 0 || bitmap.Height <= 0 ||
        bitmap.Pixels.size() != size_t(bitmap.Width) * size_t(bitmap.Height) * components) {
        errorText = "Unsupported bitmap Format";
        return;
    }
    TImageContainer container{};
    container.Width = bitmap.Width;
    container.Height = bitmap.Height;
    container.Format = components;
    // The library reads the pixels straight from bitmap, which must outlive the call.
    container.Data = const_cast<uint8_t*>(bitmap.Pixels.data());
    container.Palette = components == 1 ? const_cast<uint8_t*>(bitmap.Palette.data()) : nullptr;
    // The library writes by name; it writes the temporary file, which then replaces the target.
    TSafeFileWriter writer(fileName);
    const int result =
        gJasPerLib->SaveImage(writer.TempName().c_str(), ExtensionWithoutDot(fileName).c_str(), &container);
    if (result != 0) {
        errorText = ResultText(result, "");
        return;
    }
    writer.Commit();
}

void TJ2KImage::LoadFromFile(const std::string& fileName, TBitmap32& bitmap, TPoint& maxSize, int)
{
    Load(fileName, nullptr, maxSize, bitmap);
    // The file is read a second time only to record its size.
    Size = static_cast<int64_t>(ReadFileBytes(fileName).size());
}

void TJ2KImage::LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int)
{
    // A project's picture: decoded from memory, as a JP2 container or a bare codestream by its signature.
    const std::vector<uint8_t> bytes = stream.ReadRemaining();
    // Bytes FF 4F begin a bare codestream; anything else is treated as a JP2 container. The
    // made-up name only carries that choice as an extension.
    const bool codestream = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0x4F;
    Load(codestream ? "picture.j2k" : "picture.jp2", &bytes, maxSize, bitmap);
    Size = static_cast<int64_t>(bytes.size());
}

void TJ2KImage::Load(const std::string& fileName, const std::vector<uint8_t>* bytes, const TPoint& maxSize,
                     TBitmap32& bitmap)
{
    if (!gJasPerLib) throw ERasterError("Library for image format not loaded");
    std::string errorText;
    TJ2KBitmap picture;
    J2KLoadBitmap(fileName, bytes, maxSize, errorText, picture);
    // The three-plane warning is tolerated; any other text is thrown.
    if (!errorText.empty() && errorText.find(kOnlyThreePlanes) == std::string::npos)
        throw ERasterError(errorText);
    Width = picture.Width;
    Height = picture.Height;
    bitmap.SetSize(picture.Width, picture.Height);
    const uint8_t* p = picture.Pixels.data();
    for (TColor32& pixel : bitmap.Pixels()) {
        // An 8-bit pixel is an index into the palette and advances p by one; a 24-bit pixel
        // advances p by three, with bgr pointing at the bytes just passed. Alpha is always set to
        // 255.
        const uint8_t* bgr = picture.BitsPerPixel == 8 ? &picture.Palette[3 * *p++] : (p += 3) - 3;
        pixel = 0xFF000000u | TColor32{bgr[2]} << 16 | TColor32{bgr[1]} << 8 | bgr[0];
    }
}

void TJ2KImage::SaveToFile(const std::string& fileName, TBitmap32& bitmap)
{
    if (!gJasPerLib) throw ERasterError("Library for image format not loaded");
    TJ2KBitmap picture;
    picture.Width = bitmap.Width();
    picture.Height = bitmap.Height();
    picture.Pixels.reserve(size_t(bitmap.PixelCount()) * 3);
    // Blue is the low byte of the word, so the bytes go blue, green, red and alpha is dropped;
    // BitsPerPixel keeps its default of 24.
    for (const TColor32 c : bitmap.Pixels()) {
        picture.Pixels.push_back(static_cast<uint8_t>(c));
        picture.Pixels.push_back(static_cast<uint8_t>(c >> 8));
        picture.Pixels.push_back(static_cast<uint8_t>(c >> 16));
    }
    std::string errorText;
    J2KSaveBitmap(fileName, errorText, picture);
    if (!errorText.empty()) throw ERasterError(errorText);
}

void TJ2KGraphic::LoadFromFile(const std::string& fileName)
{
    // Failures are silent: the error text is discarded, and without the library FBitmap is left
    // unchanged.
    if (!gJasPerLib) return;
    std::string errorText;
    J2KLoadBitmap(fileName, errorText, FBitmap);
}

void TJ2KGraphic::SaveToFile(const std::string& fileName) const
{
    if (!gJasPerLib) return;
    std::string errorText;
    J2KSaveBitmap(fileName, errorText, FBitmap);
}

void RegisterJ2KFormat()
{
    // A binding made earlier through a direct LoadJpeg2000Library call, even a failed one, is not
    // tried again here.
    if (!gJasPerLibTried) LoadJpeg2000Library();
    // Files are read by name, so that the library's own messages reach the user; a picture inside a project
    // is still read from memory (TJ2KImage::LoadFromStream), where a stream is all there is.
    RegisterRasterFormat(RasterClassOf<TJ2KImage>(), "JPeg2000 Image", ".jp2;", 0x000A);
}

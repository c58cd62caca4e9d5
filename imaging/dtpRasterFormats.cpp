/*
 * Keeps the process-wide list of raster formats and searches it, and implements the base format
 * class and the image filer on top of it. RegisterRasterFormat fills the list, and FindByExtension
 * searches it in order by lower-cased, whole-entry extension. A format object created from an
 * entry takes that entry's flags. The filer holds a file name, an extension and an optional
 * stream; it chooses a format object lazily through DetectFormat or FindSaveFormat and drops it
 * when the name or extension changes. Load and Save then use the stream when there is one, else
 * the file.
 */
#include "imaging/dtpRasterFormats.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "platform/Rounding.h"

namespace {

std::string LowerCase(std::string text)
{
    // Only ASCII capitals change; every other byte, including those of UTF-8 names, passes through
    // as it is.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether the ";"-terminated list holds the extension as one whole entry, so that ".peg" does not find
// ".jpeg;" and ".if" does not find ".tif;".
bool ListHoldsExtension(std::string_view list, std::string_view extension)
{
    // An empty extension is never found, so a name without one matches no format.
    if (extension.empty()) return false;
    size_t start = 0;
    while (start < list.size()) {
        // Each entry ends at the next ";" or at the end of the list. In ".jpg;.jp;.jpeg;" the
        // extension ".jp" fails against ".jpg" and matches the second entry, and the trailing ";"
        // ends the loop without testing an empty entry.
        size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == extension) return true;
        start = end + 1;
    }
    return false;
}

const TRasterClassHolder* FindByExtension(const std::string& extension, TRasterCapabilities required)
{
    // The registry keeps its lists in lower case, so the wanted extension is lowered too; ".PNG"
    // finds ".png;".
    const std::string wanted = LowerCase(extension);
    // Registration order decides: the first entry that has every required flag and lists the
    // extension wins, and a required value of 0 accepts any flags.
    for (const auto& holder : RasterClassList())
        if ((holder.Flags & required) == required && ListHoldsExtension(holder.Extensions, wanted))
            return &holder;
    return nullptr;
}

int64_t FileSize(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead);
    return file.Size();
}

}  // namespace

std::unique_ptr<TdtpRaster> TdtpRasterClassRef::Create() const
{
    // Flags are looked up in the registry by this reference, so an unregistered class gets 0 and
    // every capability check on its objects fails.
    auto raster = New();
    raster->PageCount = 1;
    raster->Flags = GetRasterFlags(this);
    return raster;
}

std::vector<TRasterClassHolder>& RasterClassList()
{
    // A function-local static exists before the first registration call, whatever order start-up
    // code runs in.
    static std::vector<TRasterClassHolder> list;
    return list;
}

void RegisterRasterFormat(TdtpRasterClass rasterClass, const std::string& description,
                          const std::string& extensions, TRasterCapabilities flags)
{
    auto& list = RasterClassList();
    // Entries match by reference identity. RasterClassOf keeps one static reference per class, so
    // registering a class again overwrites its entry in place and keeps its search position.
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.RasterClass == rasterClass; });
    TRasterClassHolder& holder = it != list.end() ? *it : list.emplace_back();
    holder.RasterClass = rasterClass;
    holder.Description = description;
    holder.ClassName = rasterClass->ClassName;
    holder.Extensions = LowerCase(extensions);
    holder.Flags = flags;
}

TdtpRasterClass FindRasterClass(const std::string& fileName)
{
    const TRasterClassHolder* holder = FindByExtension(ExtractFileExt(fileName), 0);
    return holder ? holder->RasterClass : nullptr;
}

TRasterCapabilities GetRasterFlags(TdtpRasterClass rasterClass)
{
    for (const auto& holder : RasterClassList())
        if (holder.RasterClass == rasterClass) return holder.Flags;
    return 0;
}

std::string ExtractFileExt(const std::string& fileName)
{
    // The last dot or slash decides: "dir.v2/readme" ends at "/" and has no extension,
    // "dir/pic.PNG" gives ".PNG" with its case kept, and "name." gives ".".
    const size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.') return {};
    return fileName.substr(dot);
}

void LoadBitmapFromStream(TStream& stream, const std::string& extensionHint, TBitmap32& bitmap,
                          TPoint maxSize, int pageIndex)
{
    TdtpImageFiler filer;
    // The product is taken in 64 bits so large sides cannot overflow; a 0 x 0 size, or one zero
    // side, keeps the filer's 4000 x 4000 default.
    if (int64_t{maxSize.X} * maxSize.Y > 0) {
        filer.MaxWidth = maxSize.X;
        filer.MaxHeight = maxSize.Y;
    }
    // With no file name, DetectFormat picks the format by this extension and checks it against the
    // stream's content; no scan over all formats happens.
    filer.SetExtension(extensionHint);
    filer.SetStream(&stream);
    filer.PageIndex = pageIndex;
    filer.Load(&bitmap);
}

uint32_t DotsPerMetre(double dpi)
{
    const double perMetre = dpi / 0.0254;
    // The negated test also rejects NaN, which fails every comparison; 96 dpi gives 96 / 0.0254 =
    // 3779.53, returned as 3780.
    if (!(perMetre >= 1 && perMetre <= double(INT32_MAX))) return 0;
    return static_cast<uint32_t>(RoundHalfEven(perMetre));
}

// ---- TdtpRaster: the base operations build file access on the stream operations ----

void TdtpRaster::LoadFromFile(const std::string& fileName, TBitmap32& bitmap, TPoint& maxSize, int pageIndex)
{
    // The base class builds file loading on the stream operation, so a format without
    // rcLoadFromStream has to override this.
    if (!(Flags & rcLoadFromStream)) throw ERasterError("Method not implemented");
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file, bitmap, maxSize, pageIndex);
    // The file stream starts at 0, so its position is the number of bytes the format consumed.
    Size = file.Position();
}

void TdtpRaster::LoadFromStream(TStream&, TBitmap32&, TPoint&, int)
{
    throw ERasterError("Loading from stream is not implemented");
}

void TdtpRaster::SaveToStream(TStream&, TBitmap32&)
{
    throw ERasterError("Method not implemented");
}

void TdtpRaster::SaveToFile(const std::string& fileName, TBitmap32& bitmap)
{
    if (!(Flags & rcSaveToStream)) throw ERasterError("Method not implemented");
    // Written beside the target and renamed over it, so a failed save leaves the previous file intact.
    TSafeFileWriter writer(fileName);
    SaveToStream(writer.Stream(), bitmap);
    // Size is taken before Commit; if SaveToStream throws, Commit is never reached and Size keeps
    // its old value.
    Size = writer.Stream().Position();
    writer.Commit();
}

void TdtpRaster::SaveBandsToStream(TStream&, TPictureBands&)
{
    throw ERasterError("Method not implemented");
}

void TdtpRaster::SaveBandsToFile(const std::string& fileName, TPictureBands& bands)
{
    // Band saving is gated on CanSaveBands rather than on Flags.
    if (!CanSaveBands()) throw ERasterError("Method not implemented");
    TSafeFileWriter writer(fileName);
    SaveBandsToStream(writer.Stream(), bands);
    Size = writer.Stream().Position();
    writer.Commit();
}

// ---- TdtpImageFiler ----

void TdtpImageFiler::SetExtension(const std::string& text)
{
    // The same text keeps the chosen format object; a new text makes DetectFormat or
    // FindSaveFormat choose again.
    if (text == FExtension) return;
    FExtension = text;
    FRaster.reset();
}

void TdtpImageFiler::SetFileName(const std::string& text)
{
    if (text == FFileName) return;
    FFileName = text;
    FRaster.reset();
}

bool TdtpImageFiler::CanLoadFromStream() const
{
    return FRaster && FStream && (FRaster->Flags & rcLoadFromStream);
}

bool TdtpImageFiler::CanSaveToStream() const
{
    return FRaster && FStream && (FRaster->Flags & rcSaveToStream);
}

void TdtpImageFiler::DetectFormat()
{
    // An existing format object is kept, so a repeated call, or the one from Load, does nothing.
    if (FRaster) return;
    // The file name's extension takes precedence over one set directly.
    if (!FFileName.empty()) SetExtension(ExtractFileExt(FFileName));

    const TRasterClassHolder* candidate = FExtension.empty() ? nullptr : FindByExtension(FExtension, 0);
    if (candidate) {
        FRaster = candidate->RasterClass->Create();
        // A format that cannot look at content trusts the extension.
        if (candidate->RasterClass->CanLoad(nullptr)) return;
        std::unique_ptr<TFileStream> file;
        TStream* content = nullptr;
        // The filer's stream is used only when the new format reads streams; otherwise a named
        // file is opened just for this check.
        if (CanLoadFromStream()) {
            content = FStream;
        } else if (!FFileName.empty()) {
            file = std::make_unique<TFileStream>(FFileName, fmOpenRead);
            content = file.get();
        }
        if (content) {
            // Content is judged from the start, and the stream is left at 0 for the Load that
            // follows.
            content->SetPosition(0);
            if (candidate->RasterClass->CanLoad(content)) return;
        }
        // The extension's format rejected the content, or there was nothing to look at, so the
        // object is dropped and the scan below decides.
        FRaster.reset();
    }

    // The content scan: only a named file is scanned, never a bare stream.
    if (FFileName.empty()) return;
    TFileStream file(FFileName, fmOpenRead);
    // Every class sees the same file stream without rewinding, which relies on CanLoad restoring
    // the position. The first class to accept wins, and one that cannot look at content accepts
    // anything, so registration order matters.
    for (const auto& holder : RasterClassList()) {
        if (holder.RasterClass->CanLoad(&file)) {
            FRaster = holder.RasterClass->Create();
            return;
        }
    }
}

TdtpRasterClass TdtpImageFiler::FindSaveFormat(const std::string& extension)
{
    const TRasterClassHolder* holder = FindByExtension(extension, rcSaveToFile);
    return holder ? holder->RasterClass : nullptr;
}

void TdtpImageFiler::Load(TBitmap32* bitmap)
{
    if (!bitmap) throw ERasterError("Input bitmap not assigned");
    if (!FRaster) DetectFormat();
    // This is reached when neither the extension nor the content scan found a format; the message
    // names the extension that was tried.
    if (!FRaster) throw ERasterError("Unknown raster format \"" + FExtension + "\"");

    // maxSize is a copy, so a format that changes it leaves MaxWidth and MaxHeight untouched.
    TPoint maxSize{MaxWidth, MaxHeight};
    if (FStream) {
        // The stream need not start at 0, so Size counts only the bytes consumed from where it
        // stood.
        const int64_t start = FStream->Position();
        FRaster->LoadFromStream(*FStream, *bitmap, maxSize, PageIndex);
        Size = FStream->Position() - start;
    } else if (FRaster->Flags & rcLoadFromStream) {
        TFileStream file(FFileName, fmOpenRead);
        FRaster->LoadFromStream(file, *bitmap, maxSize, PageIndex);
        // On this path Size is the whole file's length, not the bytes the format read.
        Size = file.Size();
    } else {
        // This branch is reached only without rcLoadFromStream, where the base LoadFromFile
        // throws, so only a format that overrides it loads here.
        FRaster->LoadFromFile(FFileName, *bitmap, maxSize, PageIndex);
        Size = FRaster->Size;
    }
    PageCount = FRaster->PageCount;
}

void TdtpImageFiler::Save(TBitmap32* bitmap)
{
    if (!bitmap) throw ERasterError("Input bitmap not assigned");
    if (!FRaster) {
        // The file name's extension wins, and the Extension property is the fallback for a save
        // with no file name.
        std::string extension = ExtractFileExt(FFileName);
        if (extension.empty()) extension = FExtension;
        if (TdtpRasterClass format = FindSaveFormat(extension)) FRaster = format->Create();
        if (!FRaster) throw ERasterError("Cannot save format \"" + extension + "\"");
    }

    // CanSaveToStream also needs rcSaveToStream; without it the named file is written even when a
    // stream is set.
    if (CanSaveToStream()) {
        const int64_t start = FStream->Position();
        FRaster->SaveToStream(*FStream, *bitmap);
        Size = FStream->Size() - start;
    } else {
        FRaster->SaveToFile(FFileName, *bitmap);
        // Size is measured by reopening the written file.
        Size = FileSize(FFileName);
    }
}

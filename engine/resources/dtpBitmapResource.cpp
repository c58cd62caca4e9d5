#include "engine/resources/dtpBitmapResource.h"

#include "engine/dtpDocument.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterZpk.h"

namespace {

constexpr const char* kZpkExtension = ".zpk";

TBitmap32* BitmapOf(TResourceObject* object)
{
    auto* bitmap = dynamic_cast<TBitmapObject*>(object);
    return bitmap ? &bitmap->Bitmap : nullptr;
}

// Whether the registry has a format for the extension that can write a stream.
bool HasStreamWriter(const std::string& ext)
{
    TdtpRasterClass format = TdtpImageFiler::FindSaveFormat(ext);
    return format && (GetRasterFlags(format) & rcSaveToStream);
}

bool HasStreamReader(const std::string& fileName)
{
    TdtpRasterClass format = FindRasterClass(fileName);
    return format && (GetRasterFlags(format) & rcLoadFromStream);
}

}  // namespace

TLockedResource<TBitmap32> TdtpBitmapResource::Bitmap()
{
    Lock();
    try {
        return TLockedResource<TBitmap32>(this, BitmapOf(GetObject()));
    } catch (...) {
        Unlock();
        throw;
    }
}

void TdtpBitmapResource::SetBitmap(const TBitmap32* value)
{
    Lock();
    struct TUnlock {
        TdtpResource* Resource;
        ~TUnlock() { Resource->Unlock(); }
    } unlock{this};

    if (!value) {
        Clear();
    } else {
        TBitmap32* bitmap = BitmapOf(GetObject());
        if (!bitmap) {
            auto object = std::make_unique<TBitmapObject>();
            bitmap = &object->Bitmap;
            ReplaceObject(std::move(object));
            if (GetFileExt().empty()) SetExtension(kZpkExtension);
        }
        bitmap->Assign(*value);
        SetObjectNewer(true);
    }
    DoChange();
    Flush();
}

void TdtpBitmapResource::Changed()
{
    Lock();
    struct TUnlock {
        TdtpResource* Resource;
        ~TUnlock() { Resource->Unlock(); }
    } unlock{this};
    SetObjectNewer(true);
    DoChange();
    Flush();
}

std::unique_ptr<TResourceObject> TdtpBitmapResource::LoadObject(TStream& data)
{
    auto object = std::make_unique<TBitmapObject>();
    // Decoded from a copy: a reader that seeks past the end would otherwise grow the resource's own bytes.
    TMemoryStream copy(data.ReadRemaining());
    try {
        LoadBitmapFromStream(copy, GetFileExt(), object->Bitmap, TPoint{0, 0}, 0);
    } catch (const Exception& error) {
        // A picture that does not decode shows as whatever the reader got before it failed.
        if (Owner()) {
            const std::string name = FileName().empty() ? ArchiveName() : FileName();
            Owner()->NoteBrokenFile(name.empty() ? "(embedded)" : name, error.Message());
        }
    }
    return object;
}

void TdtpBitmapResource::StoreObject(TResourceObject& object, TStream& data)
{
    TBitmap32* bitmap = BitmapOf(&object);
    if (!bitmap) return;
    // An extension without a stream writer (unknown, or a format that writes only files) would lose the
    // picture here, so it is kept as ZPK instead.
    if (!HasStreamWriter(GetFileExt())) {
        SetExtension(kZpkExtension);
        TZpkImage().SaveToStream(data, *bitmap);
        return;
    }
    TdtpImageFiler filer;
    filer.SetExtension(GetFileExt());
    filer.SetStream(&data);
    filer.Save(bitmap);
}

void TdtpBitmapResource::ReadFileData(const std::string& fileName, TStream& data)
{
    if (HasStreamReader(fileName)) {
        ReadWholeFile(fileName, data);
        return;
    }
    TBitmap32 scratch;
    TdtpImageFiler filer;
    filer.SetFileName(fileName);
    filer.Load(&scratch);
    TZpkImage().SaveToStream(data, scratch);
    SetExtension(kZpkExtension);
}

int64_t TdtpBitmapResource::GetObjectSize() const
{
    const auto* object = dynamic_cast<const TBitmapObject*>(Object());
    return object ? int64_t{object->Bitmap.Width()} * object->Bitmap.Height() * 4 : 0;
}

void RegisterBitmapResource()
{
    RegisterResourceClass<TdtpBitmapResource>();
}

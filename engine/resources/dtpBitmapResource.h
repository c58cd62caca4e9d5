#pragma once
// A resource whose decoded object is a 32-bit bitmap. Its bytes are a picture file in the format named by
// the extension of its FileName, read and written through the raster format registry; whatever the
// registry cannot read from or write to a stream is kept in the program's own lossless ZPK format instead.

#include <memory>
#include <string>

#include "engine/resources/dtpResource.h"
#include "platform/Bitmap32.h"

// The decoded form of a bitmap resource.
class TBitmapObject : public TResourceObject {
public:
    TBitmap32 Bitmap;
};

class TdtpBitmapResource : public TdtpResource {
public:
    static constexpr const char* ClassName = "TdtpBitmapResource";

    using TdtpResource::TdtpResource;
    const char* GetClassName() const override { return ClassName; }

    // The decoded picture (decoded on demand), held locked by the result; empty when there is nothing.
    TLockedResource<TBitmap32> Bitmap();
    // Copies value into the resource's bitmap; nil clears the resource. A resource without a picture format
    // in its FileName keeps what is set as ZPK.
    void SetBitmap(const TBitmap32* value);
    // For callers that drew into the bitmap directly: the bytes are re-encoded from it.
    virtual void Changed();

protected:
    std::unique_ptr<TResourceObject> LoadObject(TStream& data) override;
    void StoreObject(TResourceObject& object, TStream& data) override;
    void ReadFileData(const std::string& fileName, TStream& data) override;
    int64_t GetObjectSize() const override;
};

void RegisterBitmapResource();

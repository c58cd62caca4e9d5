// Outside XML through the reader of a resource element: storages, names and embedded data in Base64 or
// hexadecimal, then the picture decoded from it and the element written back.

#include <cstdint>

#include "engine/resources/dtpBitmapResource.h"
#include "imaging/dtpRasterZpk.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterZpkFormat();
        return true;
    }();
    (void)registered;

    pugi::xml_document document;
    try {
        xml::LoadDocument(document, {data, size}, "bad xml");
    } catch (const EFormatError&) {
        return 0;
    }
    // Built directly, so it is never listed for the resource thread.
    TdtpBitmapResource resource;
    try {
        resource.LoadFromXml(document.first_child());
        if (const auto bitmap = resource.Bitmap()) (void)bitmap->Width();
        (void)resource.GetMemoryUsed();
        (void)resource.IsMissing();
        pugi::xml_document saved;
        resource.SaveToXml(saved.append_child("Image"));
    } catch (const Exception&) {
    }
    return 0;
}

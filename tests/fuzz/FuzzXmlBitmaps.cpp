// Outside XML through the readers of bitmaps packed inside an element, in the three-plane and four-plane
// forms.

#include <cstdint>

#include "imaging/XmlBitmaps.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    try {
        xml::LoadDocument(document, {data, size}, "bad xml");
    } catch (const EFormatError&) {
        return 0;
    }
    const pugi::xml_node owner = document.first_child();
    TBitmap32 bitmap;
    try {
        ReadBitmapFromXml(owner, "Bitmap", bitmap);
    } catch (const EFormatError&) {
    }
    try {
        ReadBitmap32FromXml(owner, "Bitmap", bitmap);
    } catch (const EFormatError&) {
    }
    return 0;
}

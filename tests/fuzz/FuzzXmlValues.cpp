// Outside XML through the loader and every value reader, and Base64 and hex text through their decoders.

#include <cstdint>
#include <string_view>

#include "platform/Codecs.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Both decoders see the raw bytes first, whether or not they parse as XML.
    Base64Decode(text);
    HexDecode(text);
    pugi::xml_document document;
    try {
        xml::LoadDocument(document, {data, size}, "bad xml");
    } catch (const EFormatError&) {
        // Only text that loads as XML goes on to the value readers.
        return 0;
    }
    // Each child's name is handed back to the readers with the root as owner, so every reader is
    // tried on every name the input holds.
    for (pugi::xml_node node : document.document_element().children()) {
        xml::ReadFloat(document.document_element(), node.name(), 0);
        xml::ReadInteger(document.document_element(), node.name(), 0);
        xml::ReadBool(document.document_element(), node.name(), false);
        xml::ReadColor(document.document_element(), node.name(), clBlack);
        xml::ReadIndex(node, -1);
    }
    // Writing back runs the saver on whatever the parser accepted.
    xml::SaveDocument(document);
    return 0;
}

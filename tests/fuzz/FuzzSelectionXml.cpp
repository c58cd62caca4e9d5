// Outside text pasted as a selection. Errors of the format are fine; the document's own streams must stay
// as they were whatever the text says.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/resources/kxStorage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace {

std::vector<uint8_t> StreamBytes(TkxStorage& archive, const std::string& name)
{
    TMemoryStream stream;
    archive.ReadStream(name, stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeUnits();
    TdtpDocument document;
    TMemoryStream saved;
    document.SaveToStream(saved);
    const std::vector<uint8_t> index = StreamBytes(*document.Archive(), "Index.xml");
    const std::vector<uint8_t> page = StreamBytes(*document.Archive(), "Page0001.xml");
    try {
        document.InsertSelectionXml(std::string(reinterpret_cast<const char*>(data), size));
        document.InsertSelectionXml(document.GetSelectionXml());
    } catch (const Exception&) {
    }
    if (StreamBytes(*document.Archive(), "Index.xml") != index) __builtin_trap();
    if (StreamBytes(*document.Archive(), "Page0001.xml") != page) __builtin_trap();
    return 0;
}

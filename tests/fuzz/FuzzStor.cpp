// Outside bytes loaded as a "STOR" archive. Whatever loads must then behave: every stream reads, edits keep
// the index region free, and a save reloads with the same streams. A failure there traps.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/resources/kxStorage.h"
#include "platform/Exceptions.h"

namespace {

std::map<std::string, std::vector<uint8_t>> ReadAll(TkxStorage& storage)
{
    std::map<std::string, std::vector<uint8_t>> streams;
    for (int i = 0; i < storage.StreamCount(); ++i) {
        const std::string name = storage.GetStreamName(i);
        if (streams.count(name)) continue;  // the first of a repeated name is the one lookups find
        TMemoryStream dest;
        storage.ReadStream(name, dest);
        streams[name].assign(dest.Bytes().begin(), dest.Bytes().end());
    }
    return streams;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TkxStorage storage;
    TMemoryStream input(std::vector<uint8_t>(data, data + size));
    try {
        storage.LoadFromStream(input);
    } catch (const Exception&) {
        return 0;
    }
    try {
        ReadAll(storage);
        TMemoryStream small(std::vector<uint8_t>(100, 7));
        storage.WriteStream(storage.NewTempName(".zpk"), small);
        if (storage.StreamCount() > 1) {
            storage.RenameStream(storage.GetStreamName(0), std::string(200, 'r'));
            storage.DeleteStream(storage.GetStreamName(1));
        }
        const auto expected = ReadAll(storage);
        TMemoryStream saved;
        storage.SaveToStream(saved);
        TkxStorage reloaded;
        reloaded.LoadFromStream(saved);
        if (ReadAll(reloaded) != expected) __builtin_trap();
    } catch (const Exception&) {
        __builtin_trap();
    }
    return 0;
}

// Outside bytes through the PE resource walk, and through the version block parser both as a whole and as the
// block the walk found.

#include <cstdint>
#include <span>

#include "kestrel/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const std::vector<uint8_t> block = ExtractVersionBlock(bytes);
    ParseVersionStrings(block);
    ParseVersionStrings(bytes);
    return 0;
}

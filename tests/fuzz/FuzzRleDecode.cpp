// Outside bytes through RleDecode, with a generous and a tight output limit.

#include <cstdint>
#include <vector>

#include "imaging/Compressors.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const size_t limit : {size_t{1} << 20, size / 2}) {
        std::vector<uint8_t> out;
        try {
            RleDecode({data, size}, out, limit);
        } catch (const EFormatError&) {
        }
    }
    return 0;
}

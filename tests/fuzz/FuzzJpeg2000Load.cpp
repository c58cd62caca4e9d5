// The JPEG 2000 reader works on files only: each input is written to a file as a JP2 and as a bare
// codestream and loaded through the format. Anything but the format's error escaping is a finding.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/dtpRasterJ2K.h"

namespace {

std::string TemporaryStem()
{
    return "/tmp/sc-fuzz-j2k-" + std::to_string(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = LoadJpeg2000Library(SC_JPEG2000_LIBRARY);
    if (!bound) return 0;
    for (const char* extension : {".jp2", ".j2k"}) {
        const std::string file = TemporaryStem() + extension;
        FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return 0;
        std::fwrite(data, 1, size, out);
        std::fclose(out);
        TJ2KImage image;
        TBitmap32 bitmap;
        TPoint maxSize{4000, 4000};
        try {
            image.LoadFromFile(file, bitmap, maxSize, 0);
        } catch (const ERasterError&) {
        }
        std::remove(file.c_str());
    }
    return 0;
}

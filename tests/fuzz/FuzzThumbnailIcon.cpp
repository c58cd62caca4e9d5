// The icon loader of the content library's thumbnails, over a file holding the input: any bytes give an icon
// or the format's error, never a crash, a hang or a read outside a buffer.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/dtpPngThumbnail.h"
#include "imaging/dtpRasterFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = [] {
        char pattern[] = "/tmp/sc-fuzz-thumbnail-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        return std::string(pattern);
    }();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    try {
        TBitmap32 icon;
        LoadThumbnailIcon(file, 32, icon);
    } catch (const ERasterError&) {
    }
    return 0;
}

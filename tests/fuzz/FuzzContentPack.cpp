// A content pack from the store through the unpacker, into a scratch folder that is emptied after each run.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/ContentPack.h"
#include "platform/Exceptions.h"

namespace {

// Made once per process and removed with everything in it at exit.
struct TScratchFolder {
    TScratchFolder()
    {
        Path = (std::filesystem::temp_directory_path() / "sigilcraft-fuzz-pack-XXXXXX").string();
        if (!mkdtemp(Path.data())) std::abort();
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
};

const std::string& ScratchFolder()
{
    static const TScratchFolder folder;
    return folder.Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = ScratchFolder();
    TPackLimits limits;
    limits.MaxTotalBytes = 1 << 20;
    limits.MaxEntries = 64;
    try {
        UnpackContentPack({data, size}, folder, limits);
    } catch (const Exception&) {
    }
    // Whatever the pack held, only plain files may appear, and only directly in the folder.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.is_symlink()) std::abort();
        std::filesystem::remove(entry.path());
    }
    return 0;
}

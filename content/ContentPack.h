#pragma once
// The reader of the ZIP packs that fill the content folders. A pack comes from the network, so none of its
// names is trusted as a path: every file entry lands directly in the target folder under the last component
// of its stored name, and nothing else is ever created or written.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

// A pack that cannot be read: no ZIP archive, damaged entry data, or more than the limits allow.
class EContentPackError : public Exception {
    using Exception::Exception;
};

// Against packs that unfold into far more than they weigh. A whole category of templates stays well below.
struct TPackLimits {
    uint64_t MaxTotalBytes = uint64_t{2} << 30;
    uint64_t MaxEntries = 20000;
    // Unpacked bytes per packed byte of the whole pack. Pictures and templates are compressed already and
    // deflate by little; a pack that claims far more is a bomb.
    uint64_t MaxExpansion = 100;
};

struct TPackResult {
    std::vector<std::string> Written;  // base names, in the order of the pack
    std::vector<std::string> Skipped;  // stored names that named no plain file, as stored
};

// The base name a stored entry name unpacks to: the part after the last "/" or "\". Empty for a name that
// may not become a file: a directory, "", "." or "..", control characters, more than kMaxPackNameBytes.
std::string PackEntryFileName(std::string_view storedName);
inline constexpr size_t kMaxPackNameBytes = 200;

// Unpacks every file entry of the pack into folder (which must exist). Directory entries, symbolic links and
// entries whose names cannot become a file are skipped. Each file is written under a temporary name and
// renamed over the target, so a file already there is replaced whole, a symbolic link in its place is
// replaced rather than followed, and a failed entry leaves nothing behind. The limits are checked against
// the sizes the pack declares before anything is written, and each entry stops at its declared size: more
// data than declared is damage.
// Raises EContentPackError for a pack it cannot read (files of entries before a damaged one stay) and
// EStreamError when a file cannot be written. onPump, when set, runs between entries.
TPackResult UnpackContentPack(const std::string& zipFile, const std::string& folder,
                              const TPackLimits& limits, const std::function<void()>& onPump = {});
TPackResult UnpackContentPack(std::span<const uint8_t> zipBytes, const std::string& folder,
                              const TPackLimits& limits, const std::function<void()>& onPump = {});

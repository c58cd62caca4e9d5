#pragma once
// The version block of a Windows module lying on disk, read without the Windows loader: the raw
// VS_VERSIONINFO resource of a PE file, and the two strings Kestrel shows from it. Every offset and length
// comes from an untrusted file, so each read is checked against the bytes it lies in.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The bytes of the first RT_VERSION resource of a PE image, or an empty vector when the image is no PE file
// or holds no version resource.
std::vector<uint8_t> ExtractVersionBlock(std::span<const uint8_t> image);

// The version block of the file at path (empty for a file that cannot be read or holds none). Only the
// headers and the resource are touched, so a large module is not read whole.
std::vector<uint8_t> ReadVersionBlock(const std::string& path);

struct TVersionStrings {
    std::u16string CompanyName;
    std::u16string ProductVersion;
};

// CompanyName and ProductVersion of a version block. Blocks of 32-bit and 64-bit modules store their keys in
// UTF-16 and are walked as the tree they are; blocks whose keys are 8-bit text are scanned for the key bytes.
// Each value ends at its terminator, its node's end or the block's end, whichever comes first.
TVersionStrings ParseVersionStrings(std::span<const uint8_t> block);

#include "kestrel/VersionInfo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// A version block's root node holds its whole length in 16 bits, so nothing past this is ever part of it.
constexpr size_t kMaxVersionBlock = 0xFFFF;
constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
// Real resource directories hold a handful of entries; the cap keeps a forged count from costing time.
constexpr uint32_t kMaxDirectoryEntries = 4096;

// Little-endian reads that never leave the bytes they were given.
class TByteView {
public:
    explicit TByteView(std::span<const uint8_t> bytes) : FBytes(bytes) {}

    bool Has(uint64_t offset, uint64_t count) const
    {
        return offset <= FBytes.size() && count <= FBytes.size() - offset;
    }
    uint16_t U16(size_t offset) const { return uint16_t(FBytes[offset] | FBytes[offset + 1] << 8); }
    uint32_t U32(size_t offset) const { return uint32_t(U16(offset)) | uint32_t(U16(offset + 2)) << 16; }
    std::span<const uint8_t> Bytes() const { return FBytes; }

private:
    std::span<const uint8_t> FBytes;
};

// The resource tree of a PE image, addressed by relative virtual addresses that the section table maps to
// file offsets.
class TPeResources {
public:
    explicit TPeResources(std::span<const uint8_t> image) : FImage(image) {}

    bool Open()
    {
        if (!FImage.Has(0, 64) || FImage.U16(0) != 0x5A4D) return false;  // "MZ"
        const uint32_t pe = FImage.U32(0x3C);
        if (!FImage.Has(pe, 24) || FImage.U32(pe) != 0x00004550) return false;  // "PE\0\0"
        const size_t coff = size_t(pe) + 4;
        FSectionCount = FImage.U16(coff + 2);
        const uint16_t optionalSize = FImage.U16(coff + 16);
        const size_t optional = coff + 20;
        if (!FImage.Has(optional, optionalSize) || optionalSize < 2) return false;
        size_t countOffset = 0;
        switch (FImage.U16(optional)) {
            case 0x10B:
                countOffset = 92;
                break;  // PE32
            case 0x20B:
                countOffset = 108;
                break;  // PE32+
            default:
                return false;
        }
        const size_t resourceEntry = countOffset + 4 + 2 * 8;
        if (resourceEntry + 8 > optionalSize || FImage.U32(optional + countOffset) <= 2) return false;
        FRoot = FImage.U32(optional + resourceEntry);
        FSections = optional + optionalSize;
        return FRoot != 0 && FImage.Has(FSections, uint64_t(FSectionCount) * 40);
    }

    std::vector<uint8_t> VersionBlock() const
    {
        const auto names = Subdirectory(FRoot, [](uint32_t name) { return name == kResourceTypeVersion; });
        if (!names) return {};
        const auto languages = Subdirectory(*names, [](uint32_t) { return true; });
        if (!languages) return {};
        const auto leaf = FirstLeaf(*languages);
        if (!leaf) return {};
        const auto entry = Map(*leaf, 16);
        if (!entry) return {};
        const uint32_t size = std::min<uint32_t>(FImage.U32(*entry + 4), kMaxVersionBlock);
        const auto data = Map(FImage.U32(*entry), size);
        if (!data) return {};
        const auto bytes = FImage.Bytes().subspan(*data, size);
        return {bytes.begin(), bytes.end()};
    }

private:
    // The file offset of count bytes at rva, when they lie wholly within one section's data in the file.
    std::optional<size_t> Map(uint64_t rva, uint64_t count) const
    {
        for (uint32_t i = 0; i < FSectionCount; ++i) {
            const size_t header = FSections + size_t(i) * 40;
            const uint32_t address = FImage.U32(header + 12);
            const uint32_t rawSize = FImage.U32(header + 16);
            const uint32_t rawOffset = FImage.U32(header + 20);
            if (rva < address || rva - address >= rawSize || count > rawSize - (rva - address)) continue;
            const uint64_t offset = uint64_t(rawOffset) + (rva - address);
            if (FImage.Has(offset, count)) return size_t(offset);
        }
        return std::nullopt;
    }

    template <typename Match>
    std::optional<uint32_t> Subdirectory(uint32_t directory, Match match) const
    {
        std::optional<uint32_t> found;
        ForEachEntry(directory, [&](uint32_t name, uint32_t data) {
            if (!(data & kSubdirectoryFlag) || !match(name)) return false;
            found = FRoot + (data & ~kSubdirectoryFlag);
            return true;
        });
        return found;
    }

    std::optional<uint32_t> FirstLeaf(uint32_t directory) const
    {
        std::optional<uint32_t> found;
        ForEachEntry(directory, [&](uint32_t, uint32_t data) {
            if (data & kSubdirectoryFlag) return false;
            found = FRoot + data;
            return true;
        });
        return found;
    }

    // Calls visit(name, data) for each entry until it returns true. Named entries come before numbered ones;
    // a named entry's name is an offset with the top bit set, so it never equals a resource number.
    template <typename Visit>
    void ForEachEntry(uint64_t directory, Visit visit) const
    {
        const auto header = Map(directory, 16);
        if (!header) return;
        const uint32_t count = std::min<uint32_t>(
            uint32_t(FImage.U16(*header + 12)) + FImage.U16(*header + 14), kMaxDirectoryEntries);
        for (uint32_t i = 0; i < count; ++i) {
            const auto entry = Map(directory + 16 + uint64_t(i) * 8, 8);
            if (!entry) return;
            if (visit(FImage.U32(*entry), FImage.U32(*entry + 4))) return;
        }
    }

    TByteView FImage;
    uint32_t FRoot = 0;
    size_t FSections = 0;
    uint32_t FSectionCount = 0;
};

constexpr size_t Align4(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

// One node of a version block: a 16-bit length, a value length, a type, a UTF-16 key, then its value and its
// children, each starting on a four-byte boundary of the block.
struct TVersionNode {
    size_t End = 0;
    std::u16string Key;
    size_t Value = 0;
    size_t Children = 0;
};

std::u16string Utf16Until(const TByteView& block, size_t& offset, size_t end)
{
    std::u16string text;
    for (; offset + 2 <= end; offset += 2) {
        const char16_t c = block.U16(offset);
        if (c == 0) {
            offset += 2;
            return text;
        }
        text += c;
    }
    offset = end;
    return text;
}

std::optional<TVersionNode> ReadNode(const TByteView& block, size_t offset, size_t limit)
{
    if (offset + 6 > limit) return std::nullopt;
    const uint16_t length = block.U16(offset);
    if (length < 6) return std::nullopt;
    TVersionNode node;
    node.End = std::min(offset + length, limit);
    const uint16_t valueLength = block.U16(offset + 2);
    size_t cursor = offset + 6;
    node.Key = Utf16Until(block, cursor, node.End);
    node.Value = std::min(Align4(cursor), node.End);
    // Only binary values (the root's fixed file information) are measured by their length. A text value ends
    // at its terminator, whatever length its writer recorded, and the strings that carry one have no
    // children.
    const bool binary = block.U16(offset + 4) == 0;
    if (valueLength == 0) {
        node.Children = node.Value;
    } else {
        node.Children = binary ? std::min(Align4(node.Value + valueLength), node.End) : node.End;
    }
    return node;
}

template <typename Visit>
void ForEachChild(const TByteView& block, const TVersionNode& parent, Visit visit)
{
    size_t offset = parent.Children;
    while (const auto child = ReadNode(block, offset, parent.End)) {
        visit(*child);
        offset = Align4(child->End);
    }
}

TVersionStrings ParseUtf16Tree(const TByteView& block, const TVersionNode& root)
{
    TVersionStrings strings;
    bool companyFound = false;
    bool versionFound = false;
    ForEachChild(block, root, [&](const TVersionNode& info) {
        if (info.Key != u"StringFileInfo") return;
        ForEachChild(block, info, [&](const TVersionNode& table) {
            ForEachChild(block, table, [&](const TVersionNode& string) {
                size_t value = string.Value;
                if (!companyFound && string.Key == u"CompanyName") {
                    strings.CompanyName = Utf16Until(block, value, string.End);
                    companyFound = true;
                } else if (!versionFound && string.Key == u"ProductVersion") {
                    strings.ProductVersion = Utf16Until(block, value, string.End);
                    versionFound = true;
                }
            });
        });
    });
    return strings;
}

// Blocks with 8-bit keys carry no type word: the value follows the key and its terminator, padded to four
// bytes from a node start that is itself aligned, which puts it a fixed distance after the key.
std::u16string EightBitValue(std::span<const uint8_t> block, std::string_view key, size_t valueDistance)
{
    const auto found = std::search(block.begin(), block.end(), key.begin(), key.end());
    if (found == block.end()) return {};
    const size_t start = size_t(found - block.begin()) + valueDistance;
    std::u16string text;
    for (size_t i = start; i < block.size() && block[i] != 0; ++i) text += char16_t(block[i]);
    return text;
}

}  // namespace

std::vector<uint8_t> ExtractVersionBlock(std::span<const uint8_t> image)
{
    TPeResources resources(image);
    return resources.Open() ? resources.VersionBlock() : std::vector<uint8_t>{};
}

std::vector<uint8_t> ReadVersionBlock(const std::string& path)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    std::vector<uint8_t> block;
    struct stat status {};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        const size_t size = size_t(status.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
        if (mapped != MAP_FAILED) {
            block = ExtractVersionBlock({static_cast<const uint8_t*>(mapped), size});
            ::munmap(mapped, size);
        }
    }
    ::close(file);
    return block;
}

TVersionStrings ParseVersionStrings(std::span<const uint8_t> block)
{
    const TByteView view(block);
    if (const auto root = ReadNode(view, 0, block.size()); root && root->Key == u"VS_VERSION_INFO") {
        return ParseUtf16Tree(view, *root);
    }
    return {EightBitValue(block, "CompanyName", 12), EightBitValue(block, "ProductVersion", 16)};
}

#pragma once
// Helpers shared by the archive tests: a private folder, byte helpers, and a small listing of an archive's
// index as a file states it (index offset, entries), for checks on the layout of working and saved files.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/resources/kxStorage.h"
#include "platform/BinaryIO.h"
#include "platform/Streams.h"

namespace storage_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "sc-stor-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        ::chmod(FPath.c_str(), 0700);
        std::error_code error;
        fs::remove_all(FPath, error);
    }
    std::string operator/(const std::string& name) const { return (fs::path(FPath) / name).string(); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

inline Bytes RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline void Put(TkxStorage& storage, const std::string& name, const Bytes& bytes)
{
    TMemoryStream source(bytes);
    storage.WriteStream(name, source);
}

inline Bytes Get(TkxStorage& storage, const std::string& name)
{
    TMemoryStream dest;
    storage.ReadStream(name, dest);
    EXPECT_EQ(dest.Position(), 0);
    return Bytes(dest.Bytes().begin(), dest.Bytes().end());
}

struct TListed {
    std::string Name;
    int64_t Offset = 0;
    int64_t Size = 0;
};

struct TListing {
    int64_t IndexOffset = 0;
    std::vector<TListed> Entries;
};

// Follows the header's index pointer; for well-formed files written by the archive only.
inline TListing ListFile(const std::string& fileName)
{
    const Bytes bytes = ReadFileBytes(fileName);
    TBinaryReader reader(bytes);
    TListing listing;
    reader.Seek(6);
    listing.IndexOffset = reader.ReadI64();
    reader.Seek(static_cast<uint64_t>(listing.IndexOffset));
    const int32_t count = reader.ReadI32();
    for (int32_t i = 0; i < count; ++i) {
        TListed entry;
        entry.Offset = reader.ReadI64();
        entry.Size = reader.ReadI64();
        const auto name = reader.ReadBytes(static_cast<uint64_t>(reader.ReadI32()));
        entry.Name.assign(name.begin(), name.end());
        listing.Entries.push_back(entry);
    }
    return listing;
}

// Runs a command and returns what it printed; the exit status goes to status.
inline std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    status = ::pclose(pipe);
    return output;
}

inline bool HavePython()
{
    int status = -1;
    RunCommand("python3 -c 'import struct' 2>/dev/null", status);
    return status == 0;
}

// The separately written reader of archives in tests/peers.
inline std::string PeerReader()
{
    return std::string(SC_PEERS) + "/stor_reader.py";
}

inline int64_t OffsetOf(const TListing& listing, const std::string& name)
{
    for (const auto& entry : listing.Entries)
        if (entry.Name == name) return entry.Offset;
    ADD_FAILURE() << name << " not listed";
    return -1;
}

}  // namespace storage_test

namespace storage_test {

// A working file lists its index at 14, and every block with data lies behind the index, inside the file and
// clear of every other block.
inline void ExpectWorkingLayout(const std::string& fileName)
{
    const TListing listing = ListFile(fileName);
    ASSERT_EQ(listing.IndexOffset, 14);
    int64_t indexEnd = 18;
    std::vector<TListed> blocks;
    for (const auto& entry : listing.Entries) {
        indexEnd += 20 + static_cast<int64_t>(entry.Name.size());
        if (entry.Size > 0) blocks.push_back(entry);
    }
    std::sort(blocks.begin(), blocks.end(), [](auto& a, auto& b) { return a.Offset < b.Offset; });
    int64_t end = indexEnd;
    for (const auto& block : blocks) {
        ASSERT_GE(block.Offset, end) << block.Name << " overlaps the index or the block before it";
        end = block.Offset + block.Size;
    }
    ASSERT_LE(end, static_cast<int64_t>(fs::file_size(fileName)));
}

}  // namespace storage_test

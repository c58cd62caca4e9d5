#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "sc-streams-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        ::chmod(FPath.c_str(), 0700);
        fs::remove_all(FPath);
    }
    std::string operator/(const std::string& name) const { return (fs::path(FPath) / name).string(); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

}  // namespace

TEST(MemoryStream, ReadWriteSeekFollowTheClassLibrary)
{
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.Position(), 6);
    stream.Seek(-2, TSeekOrigin::soEnd);
    char two[3] = {};
    EXPECT_EQ(stream.Read(two, 5), 2u);  // a short read returns what it got
    EXPECT_STREQ(two, "ef");
    EXPECT_THROW(stream.ReadBuffer(two, 1), EReadError);
    stream.SetPosition(8);  // past the end; writing fills the gap with zeros
    stream.WriteBuffer("x", 1);
    ASSERT_EQ(stream.Size(), 9);
    EXPECT_EQ(stream.Bytes()[6], 0);
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(FileStream, OpenErrorsNameTheFile)
{
    TempDir dir;
    try {
        TFileStream missing(dir / "missing.bin", fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + (dir / "missing.bin") + "\""), std::string::npos);
    }
    EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);  // a folder is no file
}

TEST(FileStream, WritesAndReadsBack)
{
    TempDir dir;
    {
        TFileStream out(dir / "a.bin", fmCreate);
        out.WriteBuffer("hello", 5);
        EXPECT_EQ(out.Size(), 5);
    }
    TMemoryStream in;
    in.LoadFromFile(dir / "a.bin");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Memory()), 5), "hello");
}

TEST(SafeFileWriter, ReplacesAtomicallyAndLeavesTheOldFileOnFailure)
{
    TempDir dir;
    const std::string target = dir / "doc.mkw";
    const std::vector<uint8_t> first = {1, 2, 3};
    WriteFileAtomically(target, first);
    EXPECT_EQ(ReadFileBytes(target), first);

    {
        TSafeFileWriter writer(target);
        writer.Stream().WriteBuffer("partial", 7);
        // no Commit: an error stopped the save
    }
    EXPECT_EQ(ReadFileBytes(target), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    if (::geteuid() != 0) {
        ::chmod(dir.Path().c_str(), 0500);
        EXPECT_THROW(WriteFileAtomically(target, std::vector<uint8_t>{9}), EFCreateError);
        EXPECT_EQ(ReadFileBytes(target), first);
    }
}

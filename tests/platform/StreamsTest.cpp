/*
 * Checks the stream classes and the atomic save built on them. Memory and file streams follow
 * class-library rules for short reads, seeks and exceptions, and their error messages name the
 * file. WriteFileAtomically and TSafeFileWriter write a hidden side file beside the target, with a
 * process id in its name, and the sweep functions remove such files only when that process has
 * ended. DeadPid gives the id of an ended process and getppid gives a living one. Each test works
 * in its own TempDir, and the test that lowers a limit does so in a forked child.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

// A unique folder under the system temp folder, removed with everything in it when the object goes
// out of scope.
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

// The id of a process that has ended: a child that exits at once, reaped.
pid_t DeadPid()
{
    // The child is reaped, so its id names no running process until the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

void Touch(const std::string& path)
{
    WriteFileAtomically(path, std::vector<uint8_t>{1});
}

}  // namespace

TEST(MemoryStream, ReadWriteSeekFollowTheClassLibrary)
{
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.Position(), 6);
    // After six bytes the position is 6, and seeking 2 back from the end gives 4. A 5-byte Read
    // then returns only the 2 bytes left, and ReadBuffer, which needs its full count, throws at
    // the end.
    stream.Seek(-2, TSeekOrigin::soEnd);
    char two[3] = {};
    EXPECT_EQ(stream.Read(two, 5), 2u);  // a short read returns what it got
    EXPECT_STREQ(two, "ef");
    EXPECT_THROW(stream.ReadBuffer(two, 1), EReadError);
    stream.SetPosition(8);  // past the end; writing fills the gap with zeros
    stream.WriteBuffer("x", 1);
    // Writing one byte at position 8 grows the size from 6 to 9, with bytes 6 and 7 zero.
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
        EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + (dir / "missing.bin") + "\""),
                  std::string::npos);
    }
    EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);  // a folder is no file
}

TEST(FileStream, WritesAndReadsBack)
{
    TempDir dir;
    {
        // The scope closes the file before it is read back whole.
        TFileStream out(dir / "a.bin", fmCreate);
        out.WriteBuffer("hello", 5);
        EXPECT_EQ(out.Size(), 5);
    }
    TMemoryStream in;
    in.LoadFromFile(dir / "a.bin");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Memory()), 5), "hello");
}

TEST(SafeFileWriter, RemovesWhatADeadSaveOfTheSameFileLeft)
{
    TempDir dir;
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getppid());
    // A side file's name is a dot, the target's name, a process id, two numbers and .tmp. A save
    // removes only those of its own target whose process has ended.
    const std::vector<std::string> stale = {dir / (".doc.mkw." + dead + ".0.17.tmp")};
    const std::vector<std::string> kept = {
        dir / (".doc.mkw." + alive + ".0.17.tmp"),     // a save running in another process
        dir / (".other.mkw." + dead + ".0.17.tmp"),    // another file's: swept when that file is saved
        dir / (".doc.mkw." + dead + ".0.17.tmp.bak"),  // not ours
        dir / (".doc.mkw.x" + dead + ".tmp"),
    };
    for (const std::string& name : stale) Touch(name);
    for (const std::string& name : kept) Touch(name);
    WriteFileAtomically(dir / "doc.mkw", std::vector<uint8_t>{7});
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

TEST(SafeFileWriter, OpeningAProjectSweepsWhatDeadSavesAndExportsOfAnyOfItsFilesLeft)
{
    TempDir dir;
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {
        dir / (".doc.mkw." + dead + ".0.17.tmp"),
        dir / (".a.b c.mkw." + dead + ".12.99999.tmp"),  // dots and blanks in the saved name
        dir / (".logo.png." + dead + ".export.png"),
        dir / (".logo.png." + dead + ".export.png." + dead + ".0.1.tmp"),  // the export writer's own
    };
    const std::vector<std::string> kept = {
        dir / (".doc.mkw." + alive + ".0.17.tmp"),  // a save running in another process
        dir / (".logo.png." + alive + ".export.png"),
        dir / (".doc.mkw." + dead + ".0.17.tmp.bak"),  // not ours
        dir / (".doc.mkw.x" + dead + ".0.1.tmp"),
        dir / ("doc.mkw." + dead + ".0.17.tmp"),  // not hidden: the user's
        dir / (".doc.mkw." + dead + ".export."),
        dir / ("." + dead + ".0.17.tmp"),  // no saved name
    };
    for (const std::string& name : stale) Touch(name);
    for (const std::string& name : kept) Touch(name);
    // A folder-wide sweep returns how many files it removed, and it also takes dead export
    // pictures and the temporary files their writer left.
    EXPECT_EQ(SweepStaleSideFiles(dir.Path()), static_cast<int>(stale.size()));
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

TEST(FileStream, AFailedWriteSaysWhyAndNamesTheFileBeingSaved)
{
    // /dev/full fails every write as a full disk does.
    try {
        // The message adds the system's reason to the quoted file name.
        TFileStream full("/dev/full", fmOpenWrite);
        full.WriteBuffer("x", 1);
        ADD_FAILURE() << "a write to a full device passed";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Cannot write file \"/dev/full\". No space left on device");
    }
    // A save past the process's file size limit: the message names the saved file, not its side file.
    TempDir dir;
    // The limit and the ignored signal are set in a child, so the test process keeps its own. With
    // SIGXFSZ ignored, an oversized write fails with an error instead of ending the process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileAtomically(dir / "doc.mkw", std::vector<uint8_t>(10000, 7));
        } catch (const EWriteError& e) {
            ::_exit(std::string(e.what()) == "Cannot write file \"" + (dir / "doc.mkw") + "\". File too large" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save passed; 2: another message";
    // No side file is left behind after the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 0);
}

TEST(FileStream, APipeIsRefusedWithoutWaitingForAWriter)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.mkw").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the stream must refuse
    // it before that.
    EXPECT_THROW(TFileStream(dir / "pipe.mkw", fmOpenRead), EFOpenError);
}

// An export writes its picture beside the target under the same kind of name.
TEST(TemporaryFiles, WritesOfAFileSweepWhatDeadWritesOfItLeft)
{
    TempDir dir;
    const std::string dead = dir / (".logo.png." + std::to_string(DeadPid()) + ".export.png");
    const std::string running = dir / (".logo.png." + std::to_string(::getppid()) + ".export.png");
    const std::string other = dir / (".logo.jpeg." + std::to_string(DeadPid()) + ".export.jpeg");
    // What the picture writer left while it wrote that temporary file.
    const std::string inner =
        dir / ("." + fs::path(dead).filename().string() + "." + std::to_string(DeadPid()) + ".0.1.tmp");
    for (const std::string& name : {dead, running, other, inner}) Touch(name);
    // A save's sweep takes only .tmp names, so the export picture stays. With the export suffix,
    // only logo.png's dead export goes, and the running one and the jpeg's stay. The sweep for the
    // hidden name then removes the picture writer's inner file.
    EXPECT_EQ(SweepStaleSiblings(dir / "logo.png"), 0) << "a save's sweep leaves an export's names";
    EXPECT_EQ(SweepStaleSiblings(dir / "logo.png", ".export.png"), 1);
    EXPECT_EQ(SweepStaleSiblings(dir / ".logo.png"), 1);
    EXPECT_FALSE(fs::exists(inner));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
}

TEST(TemporaryFiles, StartUpSweepsWorkingFilesOfDeadProcessesOnly)
{
    TempDir dir;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    // With TMPDIR pointed at the test folder, the pattern lands there. mkstemps keeps the last
    // four characters as a suffix and fills in the rest, giving a working file of this living
    // process.
    std::string mine = TemporaryWorkingFilePattern();
    ASSERT_EQ(mine.rfind(dir / "~TMPsigilcraft.", 0), 0u) << mine;
    const int handle = ::mkstemps(mine.data(), 4);
    ASSERT_GE(handle, 0);
    ::close(handle);
    const std::string dead = dir / ("~TMPsigilcraft." + std::to_string(DeadPid()) + ".AbC123.tmp");
    const std::string foreign = dir / "~TMPAbC123.tmp";
    Touch(dead);
    Touch(foreign);
    // Only the dead process's working file goes: ours is alive, and the foreign name carries no
    // process id.
    EXPECT_EQ(SweepStaleTemporaryFiles(), 1);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(foreign));
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(SafeFileWriter, ReplacesAtomicallyAndLeavesTheOldFileOnFailure)
{
    TempDir dir;
    const std::string target = dir / "doc.mkw";
    const std::vector<uint8_t> first = {1, 2, 3};
    WriteFileAtomically(target, first);
    EXPECT_EQ(ReadFileBytes(target), first);

    {
        // A writer destroyed without Commit leaves the old file and removes its side file, so the
        // folder holds just the target.
        TSafeFileWriter writer(target);
        writer.Stream().WriteBuffer("partial", 7);
        // no Commit: an error stopped the save
    }
    EXPECT_EQ(ReadFileBytes(target), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // Root ignores folder permissions, so this runs only for other users. A folder without write
    // rights stops the side file from being created.
    if (::geteuid() != 0) {
        ::chmod(dir.Path().c_str(), 0500);
        EXPECT_THROW(WriteFileAtomically(target, std::vector<uint8_t>{9}), EFCreateError);
        EXPECT_EQ(ReadFileBytes(target), first);
    }
}

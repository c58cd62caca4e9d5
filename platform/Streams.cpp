/*
 * Implements byte streams over owned memory, borrowed bytes and file descriptors, plus whole-file
 * saves through a hidden side file that is renamed over the target. The base TStream helpers are
 * built only on the virtual Read, Write and Seek, so each stream kind supplies those three and
 * SetSize. TSafeFileWriter creates a side file whose name carries the process id and hands out a
 * TFileStream on it; Commit flushes it, copies the target's permissions, renames it and syncs the
 * folder, and the destructor deletes the side file otherwise. The sweep functions read the pid
 * back out of such names to delete files left by processes that no longer run.
 */
#include "platform/Streams.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

namespace {

constexpr const char* kReadError = "Stream read error";
constexpr const char* kWriteError = "Stream write error";
// A memory stream never grows past this, whatever a caller asks; a larger need is a fault in the data.
constexpr int64_t kMaxMemoryStreamSize = int64_t{1} << 40;

// Adds offset to the origin's base; a result below 0, or a positive offset that would pass
// INT64_MAX, raises. Example: soEnd with size 100 gives 70 for offset -30 and raises for -130.
// Positions past the end are allowed.
int64_t ResolveSeek(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size)
{
    int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::soBeginning:
            base = 0;
            break;
        case TSeekOrigin::soCurrent:
            base = position;
            break;
        case TSeekOrigin::soEnd:
            base = size;
            break;
    }
    // The overflow test comes first, and the || stops before base + offset is computed when it
    // would overflow.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        throw EStreamError("Invalid stream position");
    return base + offset;
}

std::string SystemMessage(int error)
{
    return std::strerror(error);
}

}  // namespace

// Finds the size by seeking to the end and then back to where the stream was, so the caller sees
// no move. Memory and span streams override it with their stored size.
int64_t TStream::Size()
{
    const int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, size_t count)
{
    // A count of 0 never reaches Read; any short read raises.
    if (count != 0 && Read(buffer, count) != count) throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void* buffer, size_t count)
{
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(kWriteError);
}

// The copy moves through a buffer of at most 1 MiB. Example: 3,000,000 bytes go as 1,048,576 +
// 1,048,576 + 902,848. A source that runs short raises part way, with the bytes before it already
// written to this stream.
int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0) throw EReadError(kReadError);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
    int64_t left = count;
    while (left > 0) {
        const size_t chunk =
            static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        left -= static_cast<int64_t>(chunk);
    }
    return count;
}

std::vector<uint8_t> TStream::ReadRemaining()
{
    // After a seek past the end, left is negative and is clamped to 0, which gives an empty
    // vector, and ReadBuffer does nothing for a count of 0.
    const int64_t left = Size() - Position();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(left, 0)));
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

// --- TMemoryStream ---

size_t TMemoryStream::Read(void* buffer, size_t count)
{
    // After a Seek past the end the position may lie beyond the data, and such a read gives 0
    // bytes.
    if (FPosition >= FData.size()) return 0;
    const size_t n = std::min(count, FData.size() - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, n);
    FPosition += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count)
{
    if (count == 0) return 0;
    // end < FPosition catches a size_t wrap. The 2^40 cap turns an absurd request into EWriteError
    // instead of a huge allocation.
    const size_t end = FPosition + count;
    if (end < FPosition || static_cast<int64_t>(end) > kMaxMemoryStreamSize) throw EWriteError(kWriteError);
    // Writing past the end grows the vector, and resize fills any gap left by an earlier Seek with
    // zeros.
    if (end > FData.size()) FData.resize(end);
    std::memcpy(FData.data() + FPosition, buffer, count);
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    FPosition = static_cast<size_t>(
        ResolveSeek(offset, origin, static_cast<int64_t>(FPosition), static_cast<int64_t>(FData.size())));
    return static_cast<int64_t>(FPosition);
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0 || newSize > kMaxMemoryStreamSize) throw EStreamError("Invalid stream size");
    FData.resize(static_cast<size_t>(newSize));
    // A shrink pulls the position back to the new end.
    FPosition = std::min(FPosition, FData.size());
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    // Always reads the whole source from its start, whatever its position was.
    source.SetPosition(0);
    const int64_t size = source.Size();
    SetSize(size);
    source.ReadBuffer(FData.data(), FData.size());
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const
{
    target.WriteBuffer(FData.data(), FData.size());
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    // ReadFileBytes runs before the assignment, so a file that fails to open or read raises and
    // leaves the old contents in place.
    FData = ReadFileBytes(fileName);
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    // Goes through a side file and a rename, so a failed save leaves any earlier file unchanged.
    WriteFileAtomically(fileName, FData);
}

// --- TSpanStream ---

size_t TSpanStream::Read(void* buffer, size_t count)
{
    if (FPosition >= FBytes.size()) return 0;
    const size_t n = std::min(count, FBytes.size() - FPosition);
    std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

size_t TSpanStream::Write(const void*, size_t)
{
    // Borrowed bytes are never written; every write raises, even one of 0 bytes.
    throw EWriteError(kWriteError);
}

int64_t TSpanStream::Seek(int64_t offset, TSeekOrigin origin)
{
    FPosition = static_cast<size_t>(
        ResolveSeek(offset, origin, static_cast<int64_t>(FPosition), static_cast<int64_t>(FBytes.size())));
    return static_cast<int64_t>(FPosition);
}

void TSpanStream::SetSize(int64_t)
{
    throw EStreamError("Stream is read-only");
}

// --- TFileStream ---

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : FFileName(fileName), FShownName(fileName)
{
    // fmCreate is tested for equality before the access bits, because its low two bits are 0
    // (0xFF00 & 3), which would otherwise read as fmOpenRead.
    if (mode == fmCreate) {
        FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemMessage(errno));
        return;
    }
    int flags = O_RDONLY;
    // Only the low two bits choose the access; a value of 3 opens read-only.
    if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
    if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
    // Opening does not wait: a pipe or socket of the name would block until a writer came, and is refused.
    FHandle = ::open(fileName.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (FHandle >= 0) {
        struct stat info {};
        // The type check is done on the opened descriptor, so the name cannot change in between.
        const bool known = ::fstat(FHandle, &info) == 0;
        if (known && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
            ::close(FHandle);
            throw EFOpenError("Cannot open file \"" + fileName + "\". It is a pipe or socket, not a file.");
        }
        // A folder opens read-only, but it is closed here and EISDIR is set so that it falls
        // through to the common "Cannot open" error below with the system's message.
        if (known && S_ISDIR(info.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            errno = EISDIR;
        } else {
            ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemMessage(errno));
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0) ::close(FHandle);
}

// Loops until count bytes arrive, end of file or an error; EINTR is retried. A short result is not
// an error here, but ReadBuffer turns it into one.
size_t TFileStream::Read(void* buffer, size_t count)
{
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(FHandle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t TFileStream::Write(const void* buffer, size_t count)
{
    size_t done = 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(FHandle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A full disk, a file past its size limit or a failing device: the system says which.
        if (n < 0) throw EWriteError("Cannot write file \"" + FShownName + "\". " + SystemMessage(errno));
        // A write that moves nothing ends the loop; the short count then makes WriteBuffer raise.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence = SEEK_SET;
    if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
    if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
    const off_t result = ::lseek(FHandle, offset, whence);
    if (result < 0) throw EStreamError("Invalid stream position");
    return result;
}

void TFileStream::SetSize(int64_t newSize)
{
    // A negative size raises before ftruncate. After a shrink the position is moved back to the
    // new end.
    if (newSize < 0 || ::ftruncate(FHandle, newSize) != 0) throw EStreamError("Invalid stream size");
    if (Position() > newSize) SetPosition(newSize);
}

void TFileStream::Flush()
{
    if (::fsync(FHandle) != 0)
        throw EWriteError("Cannot write file \"" + FShownName + "\". " + SystemMessage(errno));
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead);
    const int64_t size = file.Size();
    // Reads the size once and then reads it whole; a file that shrinks in between makes ReadBuffer
    // raise.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

// --- Temporary files ---

namespace {

constexpr std::string_view kWorkingFilePrefix = "~TMPsigilcraft.";

bool ProcessIsGone(pid_t pid)
{
    // Signal 0 only tests whether the process exists. Only ESRCH counts as gone: EPERM means that
    // it exists under another user, so its files stay.
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The process id that follows prefix in name, 0 when there is none.
pid_t PidAfter(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    // Example: with prefix "~TMPsigilcraft." the name "~TMPsigilcraft.4321.ab12cd.tmp" gives 4321.
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    name.remove_prefix(prefix.size());
    pid_t pid = 0;
    size_t digits = 0;
    // At most 9 digits, so pid * 10 + digit cannot overflow.
    for (; digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9'; ++digits)
        pid = pid * 10 + (name[digits] - '0');
    // The digits must be followed by a dot and more text; "~TMPsigilcraft.4321" alone gives 0.
    return digits > 0 && digits < name.size() && name[digits] == '.' ? pid : 0;
}

// The process id of a side file a save or an export makes beside its target, whatever the target's name:
// "." name "." pid "." n "." n ".tmp", or "." name "." pid ".export." extension; 0 for any other name.
pid_t SideFilePid(std::string_view name)
{
    if (!name.starts_with('.')) return 0;
    const auto numberBefore = [&name](size_t end) {
        // The digits that end at end, preceded by a dot with something before it.
        size_t start = end;
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
        // start >= 3 asks for the leading dot, at least one name character and the dot before the
        // digits, as in ".a.1".
        return start < end && end - start <= 9 && start >= 3 && name[start - 1] == '.' ? start : std::string_view::npos;
    };
    size_t end = std::string_view::npos;
    // Example: ".pic.png.4321.7.55012.tmp" skips 55012 and then 7, stepping end back onto each
    // field's dot, and the last number read is 4321.
    if (name.ends_with(".tmp")) {
        // Random number, counter, then the pid.
        end = name.size() - 4;
        for (int field = 0; field < 2 && end != std::string_view::npos; ++field) {
            const size_t start = numberBefore(end);
            end = start == std::string_view::npos ? start : start - 1;
        }
    } else if (const size_t at = name.rfind(".export."); at != std::string_view::npos && at + 8 < name.size()) {
        end = at;
    }
    if (end == std::string_view::npos) return 0;
    const size_t start = numberBefore(end);
    if (start == std::string_view::npos) return 0;
    pid_t pid = 0;
    for (size_t i = start; i < end; ++i) pid = pid * 10 + (name[i] - '0');
    return pid;
}

// Removes the files of folder whose names give the pid of a process that has gone (by default, as prefix
// pid "." ... suffix) and that belong to this user. A link or folder of such a name is left alone.
int SweepFolder(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix = ".tmp",
                bool anySideFile = false)
{
    int removed = 0;
    std::error_code error;
    // The first error ends the walk quietly; the count so far is returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = anySideFile ? SideFilePid(name) : PidAfter(name, prefix, suffix);
        // Skips names with no pid, this process's own files and those of processes still running.
        if (pid == 0 || pid == ::getpid() || !ProcessIsGone(pid)) continue;
        struct stat info {};
        // lstat does not follow links, so only regular files owned by this user are deleted.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// A rename is durable only once the folder that holds the name is on disk too.
void SyncFolder(const std::filesystem::path& folder)
{
    // An empty path means the current folder. Open and fsync failures are ignored, since the
    // rename has already happened.
    const int handle = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    ::fsync(handle);
    ::close(handle);
}

}  // namespace

std::string TemporaryWorkingFilePattern()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return {};
    // The pid comes before the XXXXXX that mkstemps replaces, so PidAfter can read it back, as in
    // "~TMPsigilcraft.4321.XXXXXX.tmp". An empty result means no temporary folder was found.
    return (folder / (std::string(kWorkingFilePrefix) + std::to_string(::getpid()) + ".XXXXXX.tmp")).string();
}

int SweepStaleTemporaryFiles()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? 0 : SweepFolder(folder, kWorkingFilePrefix);
}

int SweepStaleSiblings(const std::string& fileName, std::string_view suffix)
{
    const std::filesystem::path target(fileName);
    // The prefix is "." plus the target's name plus "."; a bare file name is swept in the current
    // folder.
    return SweepFolder(target.parent_path().empty() ? "." : target.parent_path(),
                       "." + target.filename().string() + ".", suffix);
}

int SweepStaleSideFiles(const std::string& folder)
{
    // The prefix and suffix go unused here, since anySideFile makes SideFilePid read every name.
    return SweepFolder(folder.empty() ? "." : folder, "", "", true);
}

// --- TSafeFileWriter ---

TSafeFileWriter::TSafeFileWriter(const std::string& fileName) : FFileName(fileName)
{
    // The counter is shared by every writer in the process; with the pid and the random number it
    // keeps names apart between threads and processes.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const std::filesystem::path target(fileName);
    // What an earlier save of this file left when its process died goes first.
    SweepStaleSiblings(fileName);
    for (int attempt = 0; attempt < 16 && !FStream; ++attempt) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                 std::to_string(counter++) + "." + std::to_string(random() % 100000) + ".tmp";
        const std::string candidate = (target.parent_path() / name).string();
        // O_EXCL never reuses a name that exists: EEXIST tries a new name, up to 16 times, and any
        // other error raises naming the target rather than the side file.
        const int handle = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0) {
            if (errno == EEXIST) continue;
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemMessage(errno));
        }
        ::close(handle);
        FTempName = candidate;
        FStream = std::make_unique<TFileStream>(candidate, fmOpenReadWrite);
        // A failed write names the file being saved, not its hidden side file.
        FStream->SetShownName(fileName);
    }
    // Only reached when all 16 names were taken.
    if (!FStream) throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemMessage(EEXIST));
}

TSafeFileWriter::~TSafeFileWriter()
{
    // The stream is closed before the unlink.
    FStream.reset();
    if (!FCommitted && !FTempName.empty()) ::unlink(FTempName.c_str());
}

void TSafeFileWriter::Commit()
{
    // The bytes reach the disk before the rename, so the name never points at a file whose data is
    // missing.
    FStream->Flush();
    // Keep the permissions of the file we replace, as an in-place write would have.
    struct stat info {};
    // With no file to replace, the side file keeps the mode open gave it, 0666 less the umask.
    if (::stat(FFileName.c_str(), &info) == 0) ::chmod(FTempName.c_str(), info.st_mode & 07777);
    FStream.reset();
    // A failed rename raises with FCommitted still false, so the destructor deletes the side file
    // and the target stays as it was.
    if (::rename(FTempName.c_str(), FFileName.c_str()) != 0)
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + SystemMessage(errno));
    FCommitted = true;
    SyncFolder(std::filesystem::path(FFileName).parent_path());
}

void WriteFileAtomically(const std::string& fileName, std::span<const uint8_t> bytes)
{
    // If the write raises, the writer's destructor deletes the side file before the exception
    // leaves this function.
    TSafeFileWriter writer(fileName);
    writer.Stream().WriteBuffer(bytes);
    writer.Commit();
}

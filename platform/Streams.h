#pragma once
// Byte streams with the class library's semantics: Read and Write move at most the count asked and return
// what they moved; ReadBuffer and WriteBuffer insist on the whole count and raise otherwise. Seek past the
// end is allowed; a later Write fills the gap with zeros.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count);
    void WriteBuffer(std::span<const uint8_t> bytes) { WriteBuffer(bytes.data(), bytes.size()); }
    // Copies count bytes from source's position; count 0 copies the whole of source from its start.
    int64_t CopyFrom(TStream& source, int64_t count);
    // The bytes from the current position to the end.
    std::vector<uint8_t> ReadRemaining();
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t newSize) override;

    void Clear();
    const uint8_t* Memory() const { return FData.data(); }
    uint8_t* Memory() { return FData.data(); }
    std::span<const uint8_t> Bytes() const { return FData; }
    std::vector<uint8_t>& Data() { return FData; }
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<uint8_t> FData;
    size_t FPosition = 0;
};

// A read-only window on bytes someone else owns.
class TSpanStream : public TStream {
public:
    explicit TSpanStream(std::span<const uint8_t> bytes) : FBytes(bytes) {}
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
    void SetSize(int64_t newSize) override;

private:
    std::span<const uint8_t> FBytes;
    size_t FPosition = 0;
};

enum TFileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFF00,
};

class TFileStream : public TStream {
public:
    // Raises EFCreateError ("Cannot create file ...") or EFOpenError ("Cannot open file ...").
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    // Pushes written bytes to the disk (fsync); saves call it before their rename.
    void Flush();

    const std::string& FileName() const { return FFileName; }
    // The name a failed write reports (the file's own unless set): writing fails with the system's reason,
    // "Cannot write file "name". No space left on device".
    void SetShownName(const std::string& name) { FShownName = name; }

private:
    std::string FFileName;
    std::string FShownName;
    int FHandle = -1;
};

std::vector<uint8_t> ReadFileBytes(const std::string& fileName);

// The most bytes the temporary file's name adds to the name of the file it replaces: "." name "." pid "."
// counter "." number ".tmp". A name longer than the file system's limit less this cannot be saved.
inline constexpr size_t kSideFileExtraBytes = 1 + 1 + 7 + 1 + 10 + 1 + 5 + 4;

// Writes a whole file through a temporary file in the same folder and an atomic rename, so that a failed
// save leaves the previous file as it was. The writer gets the temporary file's stream.
class TSafeFileWriter {
public:
    explicit TSafeFileWriter(const std::string& fileName);
    ~TSafeFileWriter();  // removes the temporary file unless Commit ran
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    TStream& Stream() { return *FStream; }
    const std::string& TempName() const { return FTempName; }
    void Commit();

private:
    std::string FFileName;
    std::string FTempName;
    std::unique_ptr<TFileStream> FStream;
    bool FCommitted = false;
};

void WriteFileAtomically(const std::string& fileName, std::span<const uint8_t> bytes);

// Temporary files carry the id of the process that made them, so that those left by a process that died
// (a crash in the middle of a save) can be told from those of a save running now:
//   "." name "." pid "." ... ".tmp"          beside the file a TSafeFileWriter replaces
//   "~TMPsigilcraft." pid "." ... ".tmp"     a working file in the temporary folder
// The folder-wide pattern for mkstemps (its last 4 characters are the ".tmp" suffix).
std::string TemporaryWorkingFilePattern();
// Removes this user's temporary working files of processes that no longer run from the temporary folder;
// start-up runs it. Returns how many went.
int SweepStaleTemporaryFiles();
// Removes what writes of fileName by processes that no longer run left beside it ("." name "." pid ...
// suffix: a save's end in ".tmp", an export's in ".export." and the picture's extension, which its writer
// reads); each write runs it before it makes its own. Returns how many went.
int SweepStaleSiblings(const std::string& fileName, std::string_view suffix = ".tmp");
// Removes from folder what saves and exports of any of its files, by processes that no longer run, left
// there; opening a project runs it on the project's folder. Returns how many went.
int SweepStaleSideFiles(const std::string& folder);

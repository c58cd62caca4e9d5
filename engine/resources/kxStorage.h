#pragma once
// The "STOR" compound archive: named byte streams kept in one file. Loading reads only the header and the
// index and keeps the file open, so streams are read lazily; changed streams go into a working store (memory
// up to MemoryCache bytes, then a temporary file) whose space is reused; saving packs everything into a fresh
// compact file.
//
// Saved layout (little-endian):
//   0 "STOR", 4 version 1, 5 a second byte (1), 6 Int64 index offset (69), 14 a 55-byte text field,
//   69 Int32 count, then per entry Int64 offset, Int64 size, Int32 name length, name bytes;
//   then the data of every stream back to back in index order.
// The working store shares the 6-byte head; its index pointer holds 14 and its index lists only the streams
// whose data lies in it, so a working file is itself a readable archive.
//
// When the archive's own file is the working store (AutoSave and the document's direct mode), a process that
// dies at any moment must leave every stream either as it was or as it was written. So no change there ever
// writes over bytes that the file's index still names: new data goes into free space, a copy of the new index
// goes behind everything, and only once both are on disk does the index pointer switch to that copy; the
// index at 14 is then rewritten and the pointer switched back, each step synced before the next. A file left
// by a crash in between has its pointer on the copy, which readers follow like any index.
//
// Every public operation holds the archive's lock for its whole run. The lock is recursive so that a nested
// call on the same thread (a stream callback reaching back into the archive) is detected and refused instead
// of dead-locking; another thread simply waits. Whoever also needs the global resource lock takes that one
// first.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

class EStorageError : public Exception {
    using Exception::Exception;
};

class TkxStorage {
public:
    TkxStorage();
    ~TkxStorage();
    TkxStorage(const TkxStorage&) = delete;
    TkxStorage& operator=(const TkxStorage&) = delete;

    // Edit the file named by FileName in place: the file itself is the working store.
    bool AutoSave() const;
    void SetAutoSave(bool value);
    // The source file, or the archive's own working file in AutoSave and direct mode; empty for an archive
    // loaded from a stream and after a save onto the source. Setting another name opens that file.
    std::string FileName() const;
    void SetFileName(const std::string& value);
    int64_t MemoryCache() const;
    void SetMemoryCache(int64_t value);
    int StreamCount() const;

    void Clear();
    // A missing file leaves the archive empty without an error.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(TStream& stream);
    // Writes through a temporary file beside the target and an atomic rename: a failed save leaves the
    // previous file as it was.
    void SaveToFile(const std::string& fileName);
    // Writes the archive from position 0 of the stream.
    void SaveToStream(TStream& stream);
    // Makes the file the working store (AutoSave and the document's direct mode); a missing file is created.
    void OpenWorkingFile(const std::string& fileName);

    std::string GetStreamName(int index) const;
    bool StreamExists(const std::string& name) const;
    // Dest gets the stream's size and bytes and is left at position 0.
    void ReadStream(const std::string& name, TStream& dest);
    // Stores the whole of source (from position 0) under name, replacing a stream of that name.
    void WriteStream(const std::string& name, TStream& source);
    void DeleteStream(const std::string& name);
    // Renames without checking for an existing stream of the new name; lookups find the first.
    void RenameStream(const std::string& oldName, const std::string& newName);
    // Between BeginUpdate and the matching EndUpdate the index is written once, at the end, instead of after
    // every change: a document writing thousands of streams would otherwise rewrite an index that grows with
    // each of them. In direct mode the file keeps naming its previous state until EndUpdate commits the new
    // one, so a crash in between leaves the file as it was before BeginUpdate.
    void BeginUpdate();
    void EndUpdate();
    // "TMP", seven random digits and ext, not yet in the index.
    std::string NewTempName(const std::string& ext);
    static bool IsTempName(const std::string& name);

private:
    struct TEntry {
        std::string Name;
        bool InSource = false;
        int64_t Offset = 0;
        int64_t Size = 0;
    };
    struct TExtent {
        int64_t Offset = 0;
        int64_t Size = 0;
    };
    struct TFileId {
        uint64_t Device = 0;
        uint64_t Inode = 0;
        bool operator==(const TFileId&) const = default;
    };
    class TLock;
    // What the searches for names and free space derive from the index, kept between operations so that
    // adding a stream costs no pass over all the others. Built on demand after any other change.
    struct TLayout {
        bool Valid = false;
        // The bytes that are taken: the blocks in the working store and, in direct mode, what the file names.
        std::vector<TExtent> Blocks;  // by offset
        int64_t End = 0;              // the end of the last of Blocks
        int64_t MaxGap = 0;           // the widest gap between Blocks
        int64_t DataEnd = 0;
    };

    // Operations without the lock, for use inside a locked one.
    void Reset();
    void DoLoadFromFile(const std::string& fileName);
    void DoOpenWorkingFile(const std::string& fileName);
    std::string DoFileName() const;
    int FindEntry(const std::string& name) const;

    void ReadIndex(TStream& stream, bool inWorkingStore);
    void WriteArchive(TStream& stream);
    void IndexChanged();
    const TLayout& Layout() const;
    void WriteHeader();
    void UpdateIndex();
    int64_t IndexSize() const;
    int64_t DataEnd() const;
    int64_t FindFreeSpace(int64_t size) const;
    // True while the archive's own file is the working store, whose changes must survive a crash whole.
    bool Direct() const;
    // The end of everything the working store holds or the file still names.
    int64_t SpaceEnd() const;
    // Grows the working store so that it reaches end; the file of direct mode is never cut here, since bytes
    // past the new blocks may still be named by the file's index.
    void GrowWorkingStore(int64_t end);
    // Direct mode: makes the file name the index in memory, in steps that leave it old or new at any moment.
    void CommitIndex(const std::vector<uint8_t>& index);
    void MoveBlock(TStream& stream, int64_t from, int64_t to, int64_t size);
    void SetWorkingSize(int64_t size);
    void PullSourceBlocks();
    void DeleteTempWorkingFile();
    TStream& DataStream(const TEntry& entry);
    void CopyBlock(TStream& from, int64_t fromPos, TStream& to, int64_t toPos, int64_t size);

    bool FAutoSave = false;
    int64_t FMemoryCache = 10485760;
    std::vector<TEntry> FIndex;
    // First entry of each name in lower case; rebuilt on demand.
    mutable std::unordered_map<std::string, int> FNames;
    mutable bool FNamesValid = false;
    mutable int64_t FIndexSize = -1;
    mutable TLayout FLayout;
    int FUpdateDepth = 0;
    bool FIndexPending = false;

    std::unique_ptr<TFileStream> FSource;
    std::string FSourceName;
    std::optional<TFileId> FSourceId;

    std::unique_ptr<TStream> FWorking;
    std::string FWorkingName;
    bool FWorkingIsTemp = true;
    std::optional<TFileId> FWorkingId;
    // What the working file's index names now (direct mode): its blocks and the index itself. Nothing is
    // written over them until a new index has replaced that one on disk.
    std::vector<TExtent> FCommitted;
    TExtent FCommittedIndex;

    std::vector<uint8_t> FBuffer;
    std::mt19937 FRandom;

    mutable std::recursive_mutex FMutex;
    mutable bool FBusy = false;
};

// A growable block of memory behind the stream interface, in which the document builds and reads the XML and
// bitmap streams it exchanges with the archive. Its capacity grows by a factor of 4 from 8192 bytes, so
// building n bytes reallocates about log4(n / 8192) times. Seek does not clamp; Read and Write at a negative
// position move nothing. Bytes between the old end and a later write are zero.
class TQuickMemStream : public TStream {
public:
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }
    void SetSize(int64_t newSize) override;

    int64_t Capacity() const { return static_cast<int64_t>(FMemory.size()); }
    uint8_t* Memory() { return FMemory.data(); }
    const uint8_t* Memory() const { return FMemory.data(); }
    std::span<const uint8_t> Bytes() const { return {FMemory.data(), static_cast<size_t>(FSize)}; }

private:
    void SetCapacity(int64_t required);

    std::vector<uint8_t> FMemory;  // its size is the capacity
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

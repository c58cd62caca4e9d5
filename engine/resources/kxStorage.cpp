#include "engine/resources/kxStorage.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/BinaryIO.h"
#include "platform/TextValues.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBufferSize = 61440;
constexpr uint8_t kVersion = 1;
constexpr int64_t kSavedIndexOffset = 69;
constexpr int64_t kWorkingIndexOffset = 14;
// Head: signature, version and the second byte; the Int64 index offset follows at 6.
constexpr int64_t kHeadSize = 6;
constexpr int64_t kIndexPointerOffset = 6;
// The gap left between the index and the first block of an empty working store, so that the first streams
// can be indexed without moving their data.
constexpr int64_t kFirstBlockReserve = 512;
constexpr int64_t kEntryFixedSize = 20;
constexpr char kSignature[4] = {'S', 'T', 'O', 'R'};
constexpr std::string_view kNote = "STOR compound archive: header, index, stream data.";
static_assert(kNote.size() == 50);

constexpr const char* kRecursiveCall = "Warning: recursive call to kxStorage from event";
constexpr const char* kBlocksOverlap = "Blocks overlap in copying action";
constexpr const char* kNotStorage = "File is not a storage file";
constexpr const char* kFutureVersion = "File is wrong (future) version";
constexpr const char* kNoTempFile = "Unable to create temporary file";

std::string LowerName(const std::string& name)
{
    std::string lower = name;
    // The same folding as SameText, which names are compared with.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::optional<std::pair<uint64_t, uint64_t>> StatId(const std::string& fileName)
{
    struct stat info {};
    if (fileName.empty() || ::stat(fileName.c_str(), &info) != 0) return std::nullopt;
    return std::pair<uint64_t, uint64_t>{info.st_dev, info.st_ino};
}

// Reads the index region of an archive in chunks, so that a large index costs few system calls and a damaged
// one can never make us read past the stream's end.
class TIndexReader {
public:
    TIndexReader(TStream& stream, int64_t position, int64_t end)
        : FStream(stream), FPosition(position), FEnd(end)
    {
    }

    void Read(void* target, int64_t count)
    {
        auto* bytes = static_cast<uint8_t*>(target);
        while (count > 0) {
            if (FOffset == FChunk.size()) Fill();
            const size_t n = std::min<size_t>(static_cast<size_t>(count), FChunk.size() - FOffset);
            std::memcpy(bytes, FChunk.data() + FOffset, n);
            FOffset += n;
            bytes += n;
            count -= static_cast<int64_t>(n);
        }
    }
    int32_t ReadI32()
    {
        uint8_t bytes[4];
        Read(bytes, 4);
        return static_cast<int32_t>(LoadLE32(bytes));
    }
    int64_t ReadI64()
    {
        uint8_t bytes[8];
        Read(bytes, 8);
        return static_cast<int64_t>(uint64_t{LoadLE32(bytes)} | (uint64_t{LoadLE32(bytes + 4)} << 32));
    }
    // Bytes of the stream not yet consumed.
    int64_t Remaining() const { return FEnd - FPosition + static_cast<int64_t>(FChunk.size() - FOffset); }

private:
    void Fill()
    {
        const int64_t n = std::min<int64_t>(FEnd - FPosition, 65536);
        if (n <= 0) throw EStorageError(kNotStorage);
        FChunk.resize(static_cast<size_t>(n));
        FStream.SetPosition(FPosition);
        if (FStream.Read(FChunk.data(), FChunk.size()) != FChunk.size()) throw EStorageError(kNotStorage);
        FPosition += n;
        FOffset = 0;
    }

    TStream& FStream;
    int64_t FPosition;
    int64_t FEnd;
    std::vector<uint8_t> FChunk;
    size_t FOffset = 0;
};

void AppendEntry(TBinaryWriter& writer, const std::string& name, int64_t offset, int64_t size)
{
    writer.WriteI64(offset);
    writer.WriteI64(size);
    writer.WriteI32(static_cast<int32_t>(name.size()));
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
}

}  // namespace

// Enters the archive's section and marks it busy; a set busy flag after entering can only mean a nested
// call on the same thread, since another thread would still be waiting for the section.
class TkxStorage::TLock {
public:
    explicit TLock(const TkxStorage& storage) : FStorage(storage)
    {
        FStorage.FMutex.lock();
        if (FStorage.FBusy) {
            FStorage.FMutex.unlock();
            throw EStorageError(kRecursiveCall);
        }
        FStorage.FBusy = true;
    }
    ~TLock()
    {
        FStorage.FBusy = false;
        FStorage.FMutex.unlock();
    }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

private:
    const TkxStorage& FStorage;
};

TkxStorage::TkxStorage() : FBuffer(kCopyBufferSize), FRandom(std::random_device{}())
{
    Reset();
}

TkxStorage::~TkxStorage()
{
    FSource.reset();
    DeleteTempWorkingFile();
}

// --- properties ---

bool TkxStorage::AutoSave() const
{
    TLock lock(*this);
    return FAutoSave;
}

void TkxStorage::SetAutoSave(bool value)
{
    TLock lock(*this);
    if (value == FAutoSave) return;
    FAutoSave = value;
    const std::string fileName = DoFileName();
    if (fileName.empty()) return;
    if (FAutoSave)
        DoOpenWorkingFile(fileName);
    else
        DoLoadFromFile(fileName);
}

std::string TkxStorage::FileName() const
{
    // Readable from inside another operation (no busy check), but still under the section so that the
    // resource thread never sees a name half written.
    std::lock_guard guard(FMutex);
    return DoFileName();
}

std::string TkxStorage::DoFileName() const
{
    if (!FWorkingIsTemp && !FWorkingName.empty()) return FWorkingName;
    return FSourceName;
}

void TkxStorage::SetFileName(const std::string& value)
{
    TLock lock(*this);
    if (value == DoFileName()) return;
    // No name closes the file rather than trying to open a file without a name.
    if (value.empty())
        Reset();
    else if (FAutoSave)
        DoOpenWorkingFile(value);
    else
        DoLoadFromFile(value);
}

int64_t TkxStorage::MemoryCache() const
{
    TLock lock(*this);
    return FMemoryCache;
}

void TkxStorage::SetMemoryCache(int64_t value)
{
    TLock lock(*this);
    if (value == FMemoryCache) return;
    FMemoryCache = value;
    // The archive's own file is no cache: it keeps its size, and cutting it would cut bytes its index names.
    if (Direct()) return;
    SetWorkingSize(DataEnd());
    // With no block in the store the index lies beyond DataEnd and was just cut off.
    UpdateIndex();
}

int TkxStorage::StreamCount() const
{
    TLock lock(*this);
    return static_cast<int>(FIndex.size());
}

// --- loading and saving ---

void TkxStorage::Clear()
{
    TLock lock(*this);
    Reset();
}

void TkxStorage::Reset()
{
    FWorking.reset();
    DeleteTempWorkingFile();
    FWorkingName.clear();
    FWorkingIsTemp = true;
    FWorkingId.reset();
    FSource.reset();
    FSourceName.clear();
    FSourceId.reset();
    FIndex.clear();
    FCommitted.clear();
    FCommittedIndex = {kWorkingIndexOffset, 0};
    IndexChanged();
    FWorking = std::make_unique<TMemoryStream>();
    WriteHeader();
}

void TkxStorage::LoadFromFile(const std::string& fileName)
{
    TLock lock(*this);
    DoLoadFromFile(fileName);
}

void TkxStorage::DoLoadFromFile(const std::string& fileName)
{
    Reset();
    std::error_code error;
    if (!fs::exists(fileName, error)) return;
    try {
        FSource = std::make_unique<TFileStream>(fileName, fmOpenRead);
        FSourceName = fileName;
        if (const auto id = StatId(fileName)) FSourceId = TFileId{id->first, id->second};
        ReadIndex(*FSource, false);
        WriteHeader();
        UpdateIndex();
    } catch (...) {
        Reset();
        throw;
    }
}

void TkxStorage::LoadFromStream(TStream& stream)
{
    TLock lock(*this);
    Reset();
    try {
        const int64_t size = stream.Size();
        SetWorkingSize(size);
        CopyBlock(stream, 0, *FWorking, 0, size);
        ReadIndex(*FWorking, true);
    } catch (...) {
        Reset();
        throw;
    }
}

void TkxStorage::OpenWorkingFile(const std::string& fileName)
{
    TLock lock(*this);
    DoOpenWorkingFile(fileName);
}

void TkxStorage::DoOpenWorkingFile(const std::string& fileName)
{
    Reset();
    try {
        FWorking.reset();
        FWorkingName = fileName;
        FWorkingIsTemp = false;
        IndexChanged();  // the file's own bytes now count as taken
        std::error_code error;
        if (fs::exists(fileName, error)) {
            FWorking = std::make_unique<TFileStream>(fileName, fmOpenReadWrite);
            ReadIndex(*FWorking, true);
        } else {
            FWorking = std::make_unique<TFileStream>(fileName, fmCreate);
            WriteHeader();
            UpdateIndex();
        }
        if (const auto id = StatId(fileName)) FWorkingId = TFileId{id->first, id->second};
    } catch (...) {
        Reset();
        throw;
    }
}

void TkxStorage::SaveToFile(const std::string& fileName)
{
    TLock lock(*this);
    std::optional<TFileId> target;
    if (const auto id = StatId(fileName)) target = TFileId{id->first, id->second};
    // In AutoSave mode the file is always current, once an update in progress has been committed.
    if (target && !FWorkingName.empty() && target == FWorkingId) {
        if (FIndexPending) {
            const int depth = std::exchange(FUpdateDepth, 0);
            try {
                UpdateIndex();
            } catch (...) {
                FUpdateDepth = depth;
                throw;
            }
            FUpdateDepth = depth;
        }
        return;
    }
    // The source is about to be replaced; take its blocks over first, so that the archive keeps working
    // whatever becomes of the old file.
    if (target && FSource && target == FSourceId) PullSourceBlocks();

    // Replace the file a symbolic link points at, not the link.
    std::string path = fileName;
    std::error_code error;
    if (fs::is_symlink(fileName, error)) {
        const fs::path resolved = fs::canonical(fileName, error);
        if (!error) path = resolved.string();
    }
    TSafeFileWriter writer(path);
    WriteArchive(writer.Stream());
    writer.Commit();
}

void TkxStorage::SaveToStream(TStream& stream)
{
    TLock lock(*this);
    WriteArchive(stream);
}

// --- streams ---

std::string TkxStorage::GetStreamName(int index) const
{
    TLock lock(*this);
    if (index < 0 || index >= static_cast<int>(FIndex.size())) return {};
    return FIndex[static_cast<size_t>(index)].Name;
}

bool TkxStorage::StreamExists(const std::string& name) const
{
    TLock lock(*this);
    return FindEntry(name) >= 0;
}

int TkxStorage::FindEntry(const std::string& name) const
{
    if (!FNamesValid) {
        FNames.clear();
        FNames.reserve(FIndex.size());
        for (size_t i = 0; i < FIndex.size(); ++i)
            FNames.emplace(LowerName(FIndex[i].Name), static_cast<int>(i));
        FNamesValid = true;
    }
    const auto found = FNames.find(LowerName(name));
    return found == FNames.end() ? -1 : found->second;
}

void TkxStorage::ReadStream(const std::string& name, TStream& dest)
{
    TLock lock(*this);
    const int found = FindEntry(name);
    if (found < 0) throw EStorageError("Stream \"" + name + "\" not found in the storage");
    const TEntry& entry = FIndex[static_cast<size_t>(found)];
    dest.SetSize(entry.Size);
    CopyBlock(DataStream(entry), entry.Offset, dest, 0, entry.Size);
    dest.SetPosition(0);
}

void TkxStorage::WriteStream(const std::string& name, TStream& source)
{
    TLock lock(*this);
    const int64_t size = source.Size();
    const int found = FindEntry(name);
    if (found >= 0) {
        TEntry& entry = FIndex[static_cast<size_t>(found)];
        // Only a store that dies with the process may be written over in place; the archive's own file
        // would be left half old and half new by a crash in the middle of the copy.
        if (!entry.InSource && size <= entry.Size && !Direct()) {
            CopyBlock(source, 0, *FWorking, entry.Offset, size);
            if (size != entry.Size) FLayout.Valid = false;
            entry.Size = size;
            UpdateIndex();
            return;
        }
    }
    const int64_t place = FindFreeSpace(size);
    GrowWorkingStore(place + size);
    CopyBlock(source, 0, *FWorking, place, size);
    if (found >= 0) {
        TEntry& entry = FIndex[static_cast<size_t>(found)];
        // The name differs at most in case: the lookups and the index size stay, the freed block does not.
        entry = {name, false, place, size};
        FLayout.Valid = false;
    } else {
        FIndex.push_back({name, false, place, size});
        if (FNamesValid) FNames.emplace(LowerName(name), static_cast<int>(FIndex.size() - 1));
        if (FIndexSize >= 0) FIndexSize += kEntryFixedSize + static_cast<int64_t>(name.size());
        // A stream added behind everything (the usual case) extends the layout instead of voiding it.
        TLayout& layout = FLayout;
        if (layout.Valid && size > 0) {
            if (place >= layout.End) {
                if (!layout.Blocks.empty()) layout.MaxGap = std::max(layout.MaxGap, place - layout.End);
                layout.Blocks.push_back({place, size});
                layout.End = place + size;
                layout.DataEnd = std::max(layout.DataEnd, place + size);
            } else {
                layout.Valid = false;
            }
        }
    }
    UpdateIndex();
}

void TkxStorage::DeleteStream(const std::string& name)
{
    TLock lock(*this);
    const int found = FindEntry(name);
    if (found < 0) return;
    FIndex.erase(FIndex.begin() + found);
    IndexChanged();
    // The file of direct mode is cut only once its index no longer names the deleted block.
    if (!Direct()) SetWorkingSize(DataEnd());
    UpdateIndex();
}

void TkxStorage::RenameStream(const std::string& oldName, const std::string& newName)
{
    TLock lock(*this);
    const int found = FindEntry(oldName);
    if (found < 0) return;
    FIndex[static_cast<size_t>(found)].Name = newName;
    IndexChanged();
    UpdateIndex();
}

void TkxStorage::BeginUpdate()
{
    TLock lock(*this);
    ++FUpdateDepth;
}

void TkxStorage::EndUpdate()
{
    TLock lock(*this);
    if (FUpdateDepth == 0) return;
    if (--FUpdateDepth == 0 && FIndexPending) UpdateIndex();
}

std::string TkxStorage::NewTempName(const std::string& ext)
{
    TLock lock(*this);
    std::uniform_int_distribution<int> digits(0, 9999999);
    for (;;) {
        std::string number = std::to_string(digits(FRandom));
        const std::string name = "TMP" + std::string(7 - number.size(), '0') + number + ext;
        if (FindEntry(name) < 0) return name;
    }
}

bool TkxStorage::IsTempName(const std::string& name)
{
    return name.compare(0, 3, "TMP") == 0;
}

// --- the index ---

void TkxStorage::ReadIndex(TStream& stream, bool inWorkingStore)
{
    const int64_t fileSize = stream.Size();
    uint8_t head[14];
    stream.SetPosition(0);
    if (fileSize < static_cast<int64_t>(sizeof head) || stream.Read(head, sizeof head) != sizeof head ||
        std::memcmp(head, kSignature, 4) != 0)
        throw EStorageError(kNotStorage);
    if (head[4] > kVersion) throw EStorageError(kFutureVersion);
    const int64_t indexOffset =
        static_cast<int64_t>(uint64_t{LoadLE32(head + 6)} | (uint64_t{LoadLE32(head + 10)} << 32));
    if (indexOffset < kWorkingIndexOffset || indexOffset > fileSize) throw EStorageError(kNotStorage);

    TIndexReader reader(stream, indexOffset, fileSize);
    const int64_t indexStart = reader.Remaining();
    const int32_t count = reader.ReadI32();
    if (count < 0 || count > reader.Remaining() / kEntryFixedSize) throw EStorageError(kNotStorage);
    std::vector<TEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TEntry entry;
        entry.InSource = !inWorkingStore;
        entry.Offset = reader.ReadI64();
        entry.Size = reader.ReadI64();
        const int32_t length = reader.ReadI32();
        if (length < 0 || length > reader.Remaining()) throw EStorageError(kNotStorage);
        entry.Name.resize(static_cast<size_t>(length));
        reader.Read(entry.Name.data(), length);
        // An empty stream reads nothing, so its offset only has to be sane.
        if (entry.Offset < 0 || entry.Size < 0) throw EStorageError(kNotStorage);
        if (entry.Size > 0 && (entry.Offset < kWorkingIndexOffset || entry.Size > fileSize - entry.Offset))
            throw EStorageError(kNotStorage);
        entries.push_back(std::move(entry));
    }
    if (inWorkingStore) {
        // Blocks of the working store are written over in place, so two that share bytes would corrupt
        // each other.
        std::vector<const TEntry*> blocks;
        for (const TEntry& entry : entries)
            if (entry.Size > 0) blocks.push_back(&entry);
        std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) { return a->Offset < b->Offset; });
        for (size_t i = 1; i < blocks.size(); ++i)
            if (blocks[i - 1]->Offset + blocks[i - 1]->Size > blocks[i]->Offset)
                throw EStorageError(kNotStorage);
    }
    FIndex = std::move(entries);
    FCommitted.clear();
    if (inWorkingStore)
        for (const TEntry& entry : FIndex)
            if (entry.Size > 0) FCommitted.push_back({entry.Offset, entry.Size});
    FCommittedIndex = {indexOffset, indexStart - reader.Remaining()};
    IndexChanged();
}

void TkxStorage::WriteHeader()
{
    const uint8_t head[kHeadSize] = {'S', 'T', 'O', 'R', kVersion, 1};
    FWorking->SetPosition(0);
    FWorking->WriteBuffer(head, sizeof head);
}

void TkxStorage::IndexChanged()
{
    FNamesValid = false;
    FIndexSize = -1;
    FLayout.Valid = false;
}

const TkxStorage::TLayout& TkxStorage::Layout() const
{
    if (FLayout.Valid) return FLayout;
    TLayout layout;
    layout.DataEnd = kHeadSize;
    for (const TEntry& entry : FIndex) {
        if (entry.InSource || entry.Size == 0) continue;
        layout.Blocks.push_back({entry.Offset, entry.Size});
        layout.DataEnd = std::max(layout.DataEnd, entry.Offset + entry.Size);
    }
    if (Direct()) {
        // The bytes the file still names are taken too, its index included.
        layout.Blocks.insert(layout.Blocks.end(), FCommitted.begin(), FCommitted.end());
        if (FCommittedIndex.Size > 0) layout.Blocks.push_back(FCommittedIndex);
    }
    std::sort(layout.Blocks.begin(), layout.Blocks.end(),
              [](auto& a, auto& b) { return a.Offset < b.Offset; });
    // A block the file names and the same block in memory coincide, so the end runs as a maximum.
    for (size_t i = 0; i < layout.Blocks.size(); ++i) {
        const TExtent& block = layout.Blocks[i];
        if (i > 0) layout.MaxGap = std::max(layout.MaxGap, block.Offset - layout.End);
        layout.End = std::max(layout.End, block.Offset + block.Size);
    }
    layout.Valid = true;
    FLayout = std::move(layout);
    return FLayout;
}

int64_t TkxStorage::IndexSize() const
{
    if (FIndexSize >= 0) return FIndexSize;
    int64_t size = 12;
    for (const TEntry& entry : FIndex) size += kEntryFixedSize + static_cast<int64_t>(entry.Name.size());
    FIndexSize = size;
    return size;
}

int64_t TkxStorage::DataEnd() const
{
    return Layout().DataEnd;
}

// Empty streams occupy no bytes: they are left out of every search for space, so that neither the gaps nor
// the moves of the index region depend on where they sit.
int64_t TkxStorage::FindFreeSpace(int64_t size) const
{
    const TLayout& layout = Layout();
    const std::vector<TExtent>& blocks = layout.Blocks;
    if (Direct()) {
        // Since no rewrite stays in place here, the space in front of the lowest block is offered as well
        // (behind the index and its reserve), or every rewrite would push the data further back and the file
        // would only grow.
        const int64_t regionEnd = IndexSize() + kFirstBlockReserve;
        if (blocks.empty() || blocks.front().Offset - regionEnd >= size) return regionEnd;
        // The region only narrows the gaps between the blocks.
        if (layout.MaxGap < size) return std::max(regionEnd, layout.End);
        int64_t end = regionEnd;
        for (const TExtent& block : blocks) {
            if (block.Offset - end >= size) return end;
            end = std::max(end, block.Offset + block.Size);
        }
        return end;
    }
    if (blocks.empty()) return IndexSize() + kFirstBlockReserve;
    if (layout.MaxGap < size) return layout.End;
    int64_t end = blocks.front().Offset + blocks.front().Size;
    for (size_t i = 1; i < blocks.size(); ++i) {
        if (blocks[i].Offset - end >= size) return end;
        end = std::max(end, blocks[i].Offset + blocks[i].Size);
    }
    return end;
}

bool TkxStorage::Direct() const
{
    return !FWorkingIsTemp && !FWorkingName.empty();
}

int64_t TkxStorage::SpaceEnd() const
{
    const TLayout& layout = Layout();
    if (!Direct()) return layout.DataEnd;
    return std::max({layout.DataEnd, layout.End, FCommittedIndex.Offset + FCommittedIndex.Size});
}

void TkxStorage::GrowWorkingStore(int64_t end)
{
    if (!Direct()) {
        if (end > DataEnd()) SetWorkingSize(end);
        return;
    }
    if (end > FWorking->Size()) FWorking->SetSize(end);
}

void TkxStorage::CommitIndex(const std::vector<uint8_t>& index)
{
    auto& file = dynamic_cast<TFileStream&>(*FWorking);
    const int64_t length = static_cast<int64_t>(index.size());
    auto pointTo = [&](int64_t offset) {
        uint8_t pointer[8];
        StoreLE32(pointer, static_cast<uint32_t>(offset));
        StoreLE32(pointer + 4, static_cast<uint32_t>(static_cast<uint64_t>(offset) >> 32));
        // Eight bytes in one write inside the first sector: the switch happens whole or not at all.
        file.SetPosition(kIndexPointerOffset);
        file.WriteBuffer(pointer, sizeof pointer);
        file.Flush();
    };
    // The copy lies behind everything, also behind the index region it is about to be copied into.
    const int64_t copy = std::max(SpaceEnd(), kWorkingIndexOffset + length);
    file.SetPosition(copy);
    file.WriteBuffer(index);
    file.Flush();  // the new blocks and the copy are on disk before anything names them
    pointTo(copy);
    // The old index and old blocks are free now.
    FCommitted.clear();
    for (const TEntry& entry : FIndex)
        if (!entry.InSource && entry.Size > 0) FCommitted.push_back({entry.Offset, entry.Size});
    FCommittedIndex = {copy, length};
    FLayout.Valid = false;
    file.SetPosition(kWorkingIndexOffset);
    file.WriteBuffer(index);
    file.Flush();
    pointTo(kWorkingIndexOffset);
    FCommittedIndex = {kWorkingIndexOffset, length};
    FLayout.Valid = false;
    // Drops the copy and whatever freed blocks lay at the end.
    SetWorkingSize(std::max(DataEnd(), kWorkingIndexOffset + length));
}

// Keeps the region in front of the first block free for the index, so that the working store is always a
// readable archive. The blocks in the region's way go behind everything in one pass, in the order they lie:
// an update that wrote thousands of streams ends with an index that covers thousands of them, and moving them
// one at a time, each move a search over all blocks for the lowest and for a gap, cost seconds.
void TkxStorage::UpdateIndex()
{
    if (FUpdateDepth > 0) {
        FIndexPending = true;
        return;
    }
    FIndexPending = false;
    const int64_t regionEnd = IndexSize() + kHeadSize;
    std::vector<TEntry*> inTheWay;
    for (TEntry& entry : FIndex)
        if (!entry.InSource && entry.Size > 0 && entry.Offset > 0 && entry.Offset < regionEnd)
            inTheWay.push_back(&entry);
    if (!inTheWay.empty()) {
        std::sort(inTheWay.begin(), inTheWay.end(), [](auto* a, auto* b) { return a->Offset < b->Offset; });
        // Behind every block and behind the region itself, so that no block moves twice; in direct mode also
        // behind whatever the file still names.
        int64_t place = std::max(SpaceEnd(), regionEnd);
        int64_t end = place;
        for (const TEntry* entry : inTheWay) end += entry->Size;
        GrowWorkingStore(end);
        for (TEntry* entry : inTheWay) {
            MoveBlock(*FWorking, entry->Offset, place, entry->Size);
            entry->Offset = place;
            place += entry->Size;
        }
        FLayout.Valid = false;
    }

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(IndexSize()));
    TBinaryWriter writer(bytes);
    int32_t count = 0;
    for (const TEntry& entry : FIndex) count += entry.InSource ? 0 : 1;
    writer.WriteI32(count);
    for (const TEntry& entry : FIndex)
        if (!entry.InSource) AppendEntry(writer, entry.Name, entry.Offset, entry.Size);
    if (Direct()) {
        CommitIndex(bytes);
        return;
    }
    uint8_t pointer[8];
    StoreLE32(pointer, static_cast<uint32_t>(kWorkingIndexOffset));
    StoreLE32(pointer + 4, 0);
    FWorking->SetPosition(kIndexPointerOffset);
    FWorking->WriteBuffer(pointer, sizeof pointer);
    FWorking->WriteBuffer(bytes);
}

void TkxStorage::WriteArchive(TStream& stream)
{
    std::vector<uint8_t> head;
    head.reserve(static_cast<size_t>(IndexSize()) + 61);
    TBinaryWriter writer(head);
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(kSignature), 4});
    writer.WriteU8(kVersion);
    writer.WriteU8(1);
    writer.WriteI64(kSavedIndexOffset);
    writer.WriteBytes({reinterpret_cast<const uint8_t*>("\r\n"), 2});
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(kNote.data()), kNote.size()});
    writer.WriteBytes({reinterpret_cast<const uint8_t*>("\r\n"), 2});
    writer.WriteU8(0);
    writer.WriteI32(static_cast<int32_t>(FIndex.size()));
    int64_t offset = IndexSize() + 61;
    for (const TEntry& entry : FIndex) {
        AppendEntry(writer, entry.Name, offset, entry.Size);
        offset += entry.Size;
    }
    // The whole size is known before a byte is written: a target in memory takes room for it at once, instead
    // of growing (and copying itself) stream by stream through an archive of thousands of them.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream))
        memory->Data().reserve(static_cast<size_t>(offset));
    stream.SetPosition(0);
    stream.WriteBuffer(head);
    int64_t position = static_cast<int64_t>(head.size());
    for (const TEntry& entry : FIndex) {
        CopyBlock(DataStream(entry), entry.Offset, stream, position, entry.Size);
        position += entry.Size;
    }
}

// --- the working store ---

void TkxStorage::MoveBlock(TStream& stream, int64_t from, int64_t to, int64_t size)
{
    // Chunks are copied from the start of the block on, which is safe only when the target lies before the
    // source or clear of it.
    if (from < to && from + size > to) throw EStorageError(kBlocksOverlap);
    CopyBlock(stream, from, stream, to, size);
}

void TkxStorage::SetWorkingSize(int64_t size)
{
    const int64_t current = FWorking->Size();
    if (current == size) return;
    if (current > size) {
        FWorking->SetSize(size);
        return;
    }
    if (FWorkingName.empty() && size > FMemoryCache) {
        std::string pattern = TemporaryWorkingFilePattern();
        if (pattern.empty()) throw EStorageError(kNoTempFile);
        const int handle = ::mkstemps(pattern.data(), 4);
        if (handle < 0) throw EStorageError(kNoTempFile);
        ::close(handle);
        std::unique_ptr<TFileStream> file;
        try {
            file = std::make_unique<TFileStream>(pattern, fmOpenReadWrite);
            const auto& memory = static_cast<TMemoryStream&>(*FWorking);
            file->WriteBuffer(memory.Bytes());
        } catch (...) {
            ::unlink(pattern.c_str());
            throw;
        }
        FWorking = std::move(file);
        FWorkingName = pattern;
        FWorkingIsTemp = true;
        if (const auto id = StatId(pattern)) FWorkingId = TFileId{id->first, id->second};
    }
    if (FWorkingName.empty()) {
        // The store in memory grows by a factor of 4 up to its allowance, as TQuickMemStream does: a save
        // that adds thousands of streams one behind the other would otherwise copy the whole store each time
        // it doubles. Room that is not written to yet is never touched.
        std::vector<uint8_t>& data = static_cast<TMemoryStream&>(*FWorking).Data();
        if (static_cast<size_t>(size) > data.capacity())
            data.reserve(static_cast<size_t>(
                std::max(size, std::min(FMemoryCache, static_cast<int64_t>(data.capacity()) * 4))));
    }
    FWorking->SetSize(size);
}

void TkxStorage::PullSourceBlocks()
{
    for (TEntry& entry : FIndex) {
        if (!entry.InSource) continue;
        const int64_t place = FindFreeSpace(entry.Size);
        GrowWorkingStore(place + entry.Size);
        CopyBlock(*FSource, entry.Offset, *FWorking, place, entry.Size);
        entry.InSource = false;
        entry.Offset = place;
        FLayout.Valid = false;
    }
    UpdateIndex();
    FSource.reset();
    FSourceName.clear();
    FSourceId.reset();
}

void TkxStorage::DeleteTempWorkingFile()
{
    if (!FWorkingIsTemp || FWorkingName.empty()) return;
    std::string lower = FWorkingName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".tmp") == std::string::npos) return;
    FWorking.reset();
    std::error_code error;
    if (fs::exists(FWorkingName, error)) fs::remove(FWorkingName, error);
}

TStream& TkxStorage::DataStream(const TEntry& entry)
{
    if (entry.InSource) return *FSource;
    return *FWorking;
}

void TkxStorage::CopyBlock(TStream& from, int64_t fromPos, TStream& to, int64_t toPos, int64_t size)
{
    const bool sameStream = &from == &to;
    from.SetPosition(fromPos);
    to.SetPosition(toPos);
    while (size > 0) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(size, kCopyBufferSize));
        if (sameStream) from.SetPosition(fromPos);
        from.ReadBuffer(FBuffer.data(), chunk);
        if (sameStream) to.SetPosition(toPos);
        to.WriteBuffer(FBuffer.data(), chunk);
        fromPos += static_cast<int64_t>(chunk);
        toPos += static_cast<int64_t>(chunk);
        size -= static_cast<int64_t>(chunk);
    }
}

// --- TQuickMemStream ---

namespace {

// Far beyond any picture or XML text the document builds; a larger request is a fault in the data.
constexpr int64_t kMaxQuickMemSize = int64_t{1} << 40;

}  // namespace

void TQuickMemStream::SetCapacity(int64_t required)
{
    int64_t capacity = 8192;
    while (capacity < required) capacity *= 4;
    if (capacity == Capacity()) return;
    std::vector<uint8_t> memory(static_cast<size_t>(capacity));
    if (FSize > 0) std::memcpy(memory.data(), FMemory.data(), static_cast<size_t>(std::min(FSize, capacity)));
    FMemory = std::move(memory);
}

size_t TQuickMemStream::Write(const void* buffer, size_t count)
{
    if (FPosition < 0 || FPosition > kMaxQuickMemSize) return 0;
    if (count > static_cast<size_t>(kMaxQuickMemSize - FPosition)) return 0;
    const int64_t end = FPosition + static_cast<int64_t>(count);
    if (end < 1) return 0;
    if (end > FSize) {
        if (end > Capacity()) SetCapacity(end);
        if (FPosition > FSize) std::memset(FMemory.data() + FSize, 0, static_cast<size_t>(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(FMemory.data() + FPosition, buffer, count);
    FPosition = end;
    return count;
}

size_t TQuickMemStream::Read(void* buffer, size_t count)
{
    if (FPosition < 0 || FPosition >= FSize) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(FSize - FPosition)));
    std::memcpy(buffer, FMemory.data() + FPosition, n);
    FPosition += static_cast<int64_t>(n);
    return n;
}

int64_t TQuickMemStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = FPosition;
    if (origin == TSeekOrigin::soEnd) base = FSize;
    int64_t position = 0;
    if (__builtin_add_overflow(base, offset, &position)) throw EStreamError("Invalid stream position");
    FPosition = position;
    return FPosition;
}

void TQuickMemStream::SetSize(int64_t newSize)
{
    if (newSize < 0 || newSize > kMaxQuickMemSize) throw EStreamError("Invalid stream size");
    SetCapacity(newSize);
    if (newSize > FSize) std::memset(FMemory.data() + FSize, 0, static_cast<size_t>(newSize - FSize));
    FSize = newSize;
    if (FPosition > newSize) FPosition = newSize;
}

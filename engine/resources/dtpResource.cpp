/*
 * Implements the resource machinery: a paged byte stream, the global recursive lock, the
 * per-resource move between no data, encoded bytes and decoded object, reading and writing those
 * bytes through a file, an archive stream or the resource's XML, a class registry, and the purge
 * thread. Bytes enter FData through ReadFromFile, ReadFromArchive or ReadEmbeddedData,
 * DecodeObject turns them into FObject, and the way back runs from SetObject, which marks the
 * object newer, through EncodeObject into FData and then Flush into the storage. Each use of an
 * object touches the resource, moving it to the front of its list and counting an access. Enough
 * accesses wake the thread, whose Tick purges the least recently used resources. Nearly every
 * method takes the global lock first, so these steps never interleave between threads.
 */
#include "engine/resources/dtpResource.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/dtpDocument.h"
#include "engine/resources/kxStorage.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Codecs.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

// Indexed by TdtpResourceStorage value, so the order must match the enum; LoadFromXml matches
// names here and ResourceStorageName reads them back.
constexpr const char* kStorageNames[] = {"None", "External", "Archive", "Embedded"};
// No resource's bytes grow past this, whatever a caller asks.
constexpr int64_t kMaxMapStreamSize = int64_t{1} << 40;

// Recursive because the guarded methods call each other, for example GetObject runs SetLevel,
// which runs GetLevel, and each takes the lock again on the same thread.
std::recursive_mutex& GlobalLock()
{
    // Never destroyed: resources held by other static objects may still lock it at exit.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// The list MakeResource adds to: the program's one thread at first, swapped by TResourceListScope;
// a resource already listed stays in the list it joined.
std::atomic<TdtpResourceThread*>& CurrentList()
{
    static std::atomic<TdtpResourceThread*> list{&ResourceThread()};
    return list;
}

// Holds the global lock for a scope.
struct TGuard {
    TGuard() { LockResources(); }
    ~TGuard() { UnlockResources(); }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;
};

// A file a resource may take its bytes from: a regular file (not a device, a pipe or a folder, which could
// hang the reader or never end) of at most kMaxResourceBytes.
bool IsResourceFile(const std::string& fileName)
{
    // An empty name is refused before stat is called; stat follows links, so a link to a regular
    // file passes.
    struct stat info {};
    return !fileName.empty() && ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size <= kMaxResourceBytes;
}

// Rewinds first, so the result is the whole stream whatever the earlier position; the position is
// left at the end.
std::vector<uint8_t> StreamBytes(TStream& stream)
{
    stream.SetPosition(0);
    return stream.ReadRemaining();
}

}  // namespace

const char* ResourceStorageName(TdtpResourceStorage storage)
{
    // An out-of-range value is clamped to the last name, for example 7 gives "Embedded", so the
    // table is never read past its end.
    return kStorageNames[std::min<int>(storage, rsEmbedded)];
}

void LockResources()
{
    GlobalLock().lock();
}

void UnlockResources()
{
    GlobalLock().unlock();
}

// ---- TMapStream ----

size_t SystemPageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1; mapping that to 0 lets the constructor raise instead of using
    // a bogus page size.
    return size > 0 ? static_cast<size_t>(size) : 0;
}

TMapStream::TMapStream(size_t pageSize) : FPageSize(pageSize == 0 ? SystemPageSize() : pageSize)
{
    if (FPageSize == 0) throw EResourceError("Memory map page size is zero");
}

void TMapStream::SetSize(int64_t newSize)
{
    if (newSize < 0 || newSize > kMaxMapStreamSize) throw EStreamError("Invalid stream size");
    const int64_t pageSize = static_cast<int64_t>(FPageSize);
    // Pages needed, rounded up: with 4096-byte pages a size of 5000 needs 2 pages and a size of 0
    // needs none.
    const size_t pages = static_cast<size_t>((newSize + pageSize - 1) / pageSize);
    // The tail of the last kept page may hold bytes of an earlier, larger size; grown bytes read as zero.
    if (newSize > FSize && !FPages.empty()) {
        // Only bytes inside pages that already exist are zeroed; pages added below come zeroed.
        // Example: pages of 4096, a 6000-byte stream shrunk to 100 keeps one page whose bytes
        // 100..4095 still hold old data, and growing it to 5000 zeroes 100..4095 here and adds a
        // zeroed second page.
        const int64_t keptEnd = std::min(newSize, static_cast<int64_t>(FPages.size()) * pageSize);
        for (int64_t at = FSize; at < keptEnd;) {
            const int64_t offset = at % pageSize;
            const int64_t n = std::min(keptEnd - at, pageSize - offset);
            std::memset(FPages[static_cast<size_t>(at / pageSize)].get() + offset, 0, static_cast<size_t>(n));
            at += n;
        }
    }
    if (pages < FPages.size()) FPages.resize(pages);
    while (FPages.size() < pages) {
        // The () value-initialises the page to zero; nothrow turns an allocation failure into the
        // ENOMEM error below instead of std::bad_alloc.
        std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[FPageSize]());
        if (!page) throw EResourceError(std::strerror(ENOMEM));
        FPages.push_back(std::move(page));
    }
    FSize = newSize;
    // Keeps the position within the stream after a shrink, so Read never starts past the end.
    FPosition = std::min(FPosition, FSize);
}

size_t TMapStream::Read(void* buffer, size_t count)
{
    if (FPosition >= FSize) return 0;
    // At most the bytes left; the loop below copies in chunks that stop at each page boundary,
    // since pages are separate blocks.
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), FSize - FPosition));
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t done = 0; done < n;) {
        const size_t page = static_cast<size_t>(FPosition) / FPageSize;
        const size_t offset = static_cast<size_t>(FPosition) % FPageSize;
        const size_t chunk = std::min(n - done, FPageSize - offset);
        std::memcpy(out + done, FPages[page].get() + offset, chunk);
        done += chunk;
        FPosition += static_cast<int64_t>(chunk);
    }
    return n;
}

size_t TMapStream::Write(const void* buffer, size_t count)
{
    if (count == 0) return 0;
    // Written as a subtraction so the check itself cannot overflow a signed 64-bit sum.
    if (static_cast<int64_t>(count) > kMaxMapStreamSize - FPosition) throw EWriteError("Stream write error");
    const int64_t end = FPosition + static_cast<int64_t>(count);
    // Grows first so every page the copy reaches exists; if growing throws, the position is
    // unchanged and nothing is written.
    if (end > FSize) SetSize(end);
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (size_t done = 0; done < count;) {
        const size_t page = static_cast<size_t>(FPosition) / FPageSize;
        const size_t offset = static_cast<size_t>(FPosition) % FPageSize;
        const size_t chunk = std::min(count - done, FPageSize - offset);
        std::memcpy(FPages[page].get() + offset, in + done, chunk);
        done += chunk;
        FPosition += static_cast<int64_t>(chunk);
    }
    return count;
}

int64_t TMapStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = FPosition;
    if (origin == TSeekOrigin::soEnd) base = FSize;
    // Refuses a target past the size cap or before the start; checked before the addition so it
    // cannot overflow.
    if ((offset > 0 && base > kMaxMapStreamSize - offset) || base + offset < 0)
        throw EStreamError("Invalid stream position");
    const int64_t position = base + offset;
    // Seeking past the end grows the stream: a 10-byte stream after Seek(5, soEnd) is 15 bytes,
    // bytes 10..14 zero.
    if (position > FSize) SetSize(position);
    FPosition = position;
    return FPosition;
}

// ---- The resource list ----

void ResourceListAdd(TdtpResource* resource)
{
    TGuard guard;
    // An already listed resource is left where it is, so a resource is never in two lists.
    if (resource->FList) return;
    TdtpResourceThread* list = CurrentList().load();
    list->Add(resource);
    resource->FList = list;
}

void ResourceListRemove(TdtpResource* resource)
{
    TGuard guard;
    if (!resource->FList) return;
    // Removes it from the list it joined, not the current one, so a list scope that ended
    // meanwhile does not matter.
    resource->FList->Remove(resource);
    resource->FList = nullptr;
}

void ResourceListTouch(TdtpResource* resource)
{
    TGuard guard;
    if (resource->FList) resource->FList->Touch(resource);
}

void TResourceDeleter::operator()(TdtpResource* resource) const
{
    if (!resource) return;
    // Taken out of the list while the whole object still exists; the destructor's own removal then
    // finds FList null and does nothing.
    ResourceListRemove(resource);
    delete resource;
}

// ---- TdtpResource ----

TdtpResource::TdtpResource(TdtpDocument* owner) : FOwner(owner) {}

TdtpResource::~TdtpResource()
{
    // Covers resources deleted without TResourceDeleter, once only the base part is left.
    ResourceListRemove(this);
}

void TdtpResource::Lock()
{
    // The count rises before waiting for the global lock, so a purge that holds the lock at this
    // moment already sees the resource as locked and skips it.
    ++FLockCount;
    LockResources();
}

void TdtpResource::Unlock()
{
    // Checked before the global lock is touched: releasing a lock this thread does not hold is undefined.
    int count = FLockCount.load();
    do {
        if (count <= 0) throw EResourceError("Access count mismatch");
    } while (!FLockCount.compare_exchange_weak(count, count - 1));
    UnlockResources();
}

TLockedResource<TResourceObject> TdtpResource::LockedObject()
{
    // Locked first so decoding runs under the lock; on success the returned holder's destructor
    // makes the matching Unlock.
    Lock();
    try {
        return TLockedResource<TResourceObject>(this, GetObject());
    } catch (...) {
        // A failing decode gives the lock back, keeping count and global lock balanced.
        Unlock();
        throw;
    }
}

void TdtpResource::SetOwner(TdtpDocument* owner)
{
    TGuard guard;
    FOwner = owner;
}

std::string TdtpResource::ArchiveName() const
{
    TGuard guard;
    return FArchiveName;
}

void TdtpResource::SetArchiveName(const std::string& name)
{
    TGuard guard;
    FArchiveName = name;
}

std::string TdtpResource::FileName() const
{
    TGuard guard;
    return FFileName;
}

void TdtpResource::SetFileName(const std::string& name)
{
    TGuard guard;
    FFileName = name;
    // A name set here was chosen by the program, so WriteToFile may write to it.
    FFileNameFromDocument = false;
}

void TdtpResource::SetExtension(const std::string& ext)
{
    TGuard guard;
    // An empty name becomes ext alone, which starts with a dot; WriteToFile never writes to such a
    // name.
    if (FFileName.empty()) {
        FFileName = ext;
        return;
    }
    // The extension as the picture registry sees it, so that a bare ".png" becomes ".zpk", not ".png.zpk".
    FFileName.resize(FFileName.size() - ExtractFileExt(FFileName).size());
    FFileName += ext;
}

std::string TdtpResource::GetFileExt() const
{
    TGuard guard;
    std::string ext = ExtractFileExt(FFileName);
    // ASCII letters only, independent of locale; other bytes pass unchanged.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ext;
}

TkxStorage* TdtpResource::GetArchive() const
{
    TGuard guard;
    return FOwner ? FOwner->Archive() : nullptr;
}

int TdtpResource::GetLevel() const
{
    TGuard guard;
    // A newer object counts as level 2 even when it is null (an object cleared by SetObject that
    // was not yet encoded).
    if (FObject || FObjectNewer) return 2;
    // Changed bytes count as level 1 even when empty: they still have to be written, for example
    // to delete an archive stream. The const_cast is needed only because Size is not const.
    if (const_cast<TMapStream&>(FData).Size() > 0 || FDataChanged) return 1;
    return 0;
}

void TdtpResource::SetLevel(int level)
{
    TGuard guard;
    // Out-of-range requests are clamped, so -1 acts as 0 and 5 as 2.
    level = std::clamp(level, 0, 2);
    const int current = GetLevel();
    if (level == current) return;
    switch (level) {
        case 0:
            if (current == 2) ReleaseObject();
            // Re-read because ReleaseObject may have left changed bytes; ReleaseData keeps bytes
            // that are still changed after its flush, so a request for 0 can end at 1.
            if (GetLevel() == 1) ReleaseData();
            break;
        case 1:
            // From 0 the bytes are read from storage (or encoded from a newer object); from 2 the
            // object is encoded before it is dropped.
            if (current == 0) EnsureData();
            if (current == 2) ReleaseObject();
            break;
        case 2:
            if (current == 0) EnsureData();
            // Decodes only if bytes were found; with no bytes in any storage the object stays null
            // and the level stays 0.
            if (GetLevel() == 1) DecodeObject();
            break;
    }
}

int64_t TdtpResource::GetMemoryUsed() const
{
    TGuard guard;
    // Bytes plus the decoded object as GetObjectSize estimates it.
    return const_cast<TMapStream&>(FData).Size() + GetObjectSize();
}

int64_t TdtpResource::GetObjectSize() const
{
    // Estimates the object as the size of its bytes, so 1 MB of bytes with an object counts 2 MB
    // in all; subclasses give a closer size.
    return FObject ? const_cast<TMapStream&>(FData).Size() : 0;
}

bool TdtpResource::IsMissing() const
{
    TGuard guard;
    // Anything held in memory counts as present, whatever the storage says.
    if (GetLevel() > 0) return false;
    switch (FStorage) {
        case rsExternal:
            return !IsResourceFile(FFileName);
        case rsArchive: {
            TkxStorage* archive = GetArchive();
            return FArchiveName.empty() || !archive || !archive->StreamExists(FArchiveName);
        }
        default:
            // "None" and "Embedded" have nowhere to read from, so with nothing in memory they are
            // missing.
            return true;
    }
}

void TdtpResource::ClearBytes()
{
    FData.SetSize(0);
    FDataChanged = false;
}

void TdtpResource::DoChange()
{
    if (OnChange) OnChange(this);
}

TResourceObject* TdtpResource::GetObject()
{
    TGuard guard;
    // Touched first: the touch may release others above MaxHeldBytes, and this one is at the front
    // by then, so it is not among them.
    ResourceListTouch(this);
    SetLevel(2);
    return FObject.get();
}

void TdtpResource::SetObject(std::unique_ptr<TResourceObject> object)
{
    TGuard guard;
    // The same object again, or null when there is none, changes nothing and notifies no one.
    if (object && object.get() == FObject.get()) return;
    if (!object && !FObject) return;
    FObject = std::move(object);
    // Newer than the bytes, so EncodeObject rebuilds them; Flush below does that at once and
    // writes them to the storage.
    FObjectNewer = true;
    ResourceListTouch(this);
    DoChange();
    Flush();
}

void TdtpResource::Clear()
{
    TGuard guard;
    // Listeners are told only when an object was dropped; clearing bytes or names alone notifies
    // nobody.
    const bool hadObject = FObject != nullptr;
    ClearBytes();
    FArchiveName.clear();
    FFileName.clear();
    FFileNameFromDocument = false;
    FObjectNewer = false;
    FDataLoaded = false;
    FObject.reset();
    if (hadObject) {
        DoChange();
        Flush();
    }
}

void TdtpResource::ReleaseMemory()
{
    TGuard guard;
    // Checked before any encoding or writing, so a locked resource is left untouched.
    if (FLockCount.load() > 0) return;
    SetLevel(FStorage == rsExternal || FStorage == rsArchive ? 0 : 1);
}

void TdtpResource::ReleaseObject()
{
    // Encoded first, so an object newer than the bytes is not lost when it is dropped.
    EncodeObject();
    FObject.reset();
}

void TdtpResource::ReleaseData()
{
    Flush();
    // Bytes still changed after the flush could not be written ("None", "Embedded", no archive, or
    // a name from a document) and are the only copy, so they stay.
    if (FDataChanged) return;
    FData.SetSize(0);
    FDataLoaded = false;
}

void TdtpResource::EnsureData()
{
    // A newer object wins over any stored bytes.
    if (FObjectNewer) {
        EncodeObject();
        return;
    }
    // Changed or already loaded bytes are current; "None" and "Embedded" have nothing to read, so
    // they keep what they hold.
    if (FDataChanged || FDataLoaded) return;
    if (FStorage == rsExternal) ReadFromFile();
    if (FStorage == rsArchive) ReadFromArchive();
}

void TdtpResource::EncodeObject()
{
    if (!FObjectNewer) return;
    FData.SetSize(0);
    if (FObject) {
        // The event receives the object and writes the sender's Data itself, instead of
        // StoreObject.
        if (OnStoreObject)
            OnStoreObject(this, FObject);
        else
            StoreObject(*FObject, FData);
    }
    // Set even for a null object, leaving empty changed bytes; the next WriteToArchive then
    // deletes the archive stream.
    FDataChanged = true;
    FObjectNewer = false;
}

void TdtpResource::DecodeObject()
{
    // A newer object is never replaced by decoding older bytes.
    if (FObjectNewer) return;
    FObject.reset();
    EnsureData();
    // No bytes leaves the object null, which GetObject returns as is.
    if (FData.Size() == 0) return;
    FData.SetPosition(0);
    std::unique_ptr<TResourceObject> object;
    if (OnLoadObject)
        OnLoadObject(this, object);
    else
        object = LoadObject(FData);
    FObject = std::move(object);
}

void TdtpResource::Flush()
{
    TGuard guard;
    EncodeObject();
    if (!FDataChanged) return;
    if (FStorage == rsExternal) WriteToFile();
    if (FStorage == rsArchive) WriteToArchive();
}

std::unique_ptr<TResourceObject> TdtpResource::LoadObject(TStream&)
{
    // The base class has no format; a subclass overrides this, or OnLoadObject is set.
    throw EResourceError("No method for object loading defined");
}

void TdtpResource::StoreObject(TResourceObject&, TStream&)
{
    // Same for storing: a subclass override or OnStoreObject supplies it.
    throw EResourceError("No method for object storing defined");
}

void TdtpResource::ReadWholeFile(const std::string& fileName, TStream& data)
{
    // Opened without blocking so that a file swapped for a pipe after the check cannot hang the reader.
    const int handle = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    struct stat info {};
    // Checked on the open handle, so the file tested is the one that is read, even if the name now
    // points elsewhere.
    const bool regular = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || info.st_size > kMaxResourceBytes) {
        ::close(handle);
        throw EResourceError((regular ? "File is too large: " : "Not a regular file: ") + fileName);
    }
    std::vector<uint8_t> buffer(1 << 16);
    int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(handle, buffer.data(), buffer.size());
        // Interrupted reads are retried; end of file or any other error ends the loop with the
        // bytes read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
        // A file that grew after the fstat check is still cut off at the limit.
        if (total > kMaxResourceBytes) {
            ::close(handle);
            throw EResourceError("File is too large: " + fileName);
        }
        data.WriteBuffer(buffer.data(), static_cast<size_t>(n));
    }
    ::close(handle);
}

void TdtpResource::ReadFileData(const std::string& fileName, TStream& data)
{
    // The base form stores the file's bytes unchanged.
    ReadWholeFile(fileName, data);
}

void TdtpResource::ReadFromFile()
{
    ClearBytes();
    // An unusable file leaves no bytes and FDataLoaded false, so the next EnsureData tries again.
    if (!IsResourceFile(FFileName)) return;
    if (!FFileNameFromDocument) {
        // A name the program chose lets a read error reach the caller.
        ReadFileData(FFileName, FData);
    } else {
        // A linked file that is no picture (or no longer one) must not make its document unopenable: the
        // shape draws nothing, and the user learns which file is at fault.
        try {
            ReadFileData(FFileName, FData);
        } catch (const Exception& error) {
            ClearBytes();
            // Marked loaded so the broken file is not read again on every access.
            FDataLoaded = true;
            if (FOwner) FOwner->NoteBrokenFile(FFileName, error.Message());
            return;
        }
    }
    FDataLoaded = true;
    // Reached from LoadFromFile: for "Archive" the file name also becomes the stream name, and the
    // bytes are marked changed so a flush writes them into the archive (or, for "Embedded", into
    // the XML).
    if (FStorage == rsArchive) FArchiveName = FFileName;
    if (FStorage != rsExternal) FDataChanged = true;
}

void TdtpResource::ReadFromArchive()
{
    ClearBytes();
    TkxStorage* archive = GetArchive();
    if (!FArchiveName.empty() && archive) {
        try {
            if (archive->StreamExists(FArchiveName)) archive->ReadStream(FArchiveName, FData);
            // Over-large or unreadable streams are treated as empty rather than raising.
            if (FData.Size() > kMaxResourceBytes) FData.SetSize(0);
        } catch (const Exception&) {
            FData.SetSize(0);
        }
    }
    // With no bytes the name is dropped, so a later write picks a new stream name.
    if (FData.Size() == 0) FArchiveName.clear();
    // Set even after a failure, so a missing stream is not looked up on every access.
    FDataLoaded = true;
}

void TdtpResource::WriteToArchive()
{
    if (!FDataChanged) return;
    TkxStorage* archive = GetArchive();
    // Without an archive the bytes stay marked changed and are written once the owner has one.
    if (!archive) return;
    if (FData.Size() > 0) {
        if (FArchiveName.empty()) FArchiveName = archive->NewTempName(GetFileExt());
        archive->WriteStream(FArchiveName, FData);
    } else {
        // Empty bytes remove the stream, and the name goes with it.
        if (!FArchiveName.empty() && archive->StreamExists(FArchiveName)) archive->DeleteStream(FArchiveName);
        FArchiveName.clear();
    }
    FDataChanged = false;
}

void TdtpResource::WriteToFile()
{
    if (!FDataChanged) return;
    // A name read from a document is never written to: a file could name any path on the machine. The bytes
    // then stay in memory, marked changed, so nothing is lost.
    if (FFileName.empty() || FFileName.front() == '.' || FFileNameFromDocument) return;
    std::error_code error;
    // An existing file is never overwritten; if existence cannot be checked, nothing is written
    // and the bytes stay changed.
    if (std::filesystem::exists(FFileName, error) || error) return;
    if (FData.Size() > 0) WriteFileAtomically(FFileName, StreamBytes(FData));
    // Empty bytes write nothing but still count as written.
    FDataChanged = false;
}

void TdtpResource::LoadFromFile(const std::string& fileName)
{
    TGuard guard;
    // Clear also marks the name as program-chosen, so read errors below reach the caller.
    Clear();
    std::error_code error;
    if (fileName.empty() || !std::filesystem::exists(fileName, error))
        throw EResourceError("File does not exist: " + fileName);
    FFileName = std::filesystem::absolute(fileName, error).lexically_normal().string();
    // Keeps the given name when no absolute path could be made.
    if (FFileName.empty()) FFileName = fileName;
    if (!IsResourceFile(FFileName)) {
        // Read it only to raise the reader's own message for a pipe, a device or a file too large.
        TMemoryStream ignored;
        ReadWholeFile(FFileName, ignored);
    }
    ReadFromFile();
    // An archive copy is written at once, before listeners hear of the load.
    if (FData.Size() > 0 && FDataChanged && FStorage == rsArchive) WriteToArchive();
    if (OnLoaded) OnLoaded(this);
    DoChange();
    Flush();
}

void TdtpResource::SetStorage(TdtpResourceStorage storage)
{
    TGuard guard;
    if (storage == FStorage) return;
    // Bytes are taken from the old storage before the switch; afterwards EnsureData would read
    // from the new one.
    EnsureData();
    FStorage = storage;
    // Marked changed so Flush writes them into the new storage.
    FDataChanged = true;
    // A file name of at least five characters becomes the stream name when there is none.
    if (FArchiveName.empty() && FFileName.size() >= 5) FArchiveName = FFileName;
    Flush();
}

void TdtpResource::CollectArchiveNames(std::vector<std::string>& list) const
{
    TGuard guard;
    if (FStorage == rsArchive && !FArchiveName.empty()) list.push_back(FArchiveName);
}

void TdtpResource::Assign(TdtpResource& source)
{
    if (&source == this) return;
    TGuard guard;
    // Going through XML copies whatever a subclass saves and loads; SaveToXml also writes the
    // source's pending bytes to its storage first.
    pugi::xml_document scratch;
    pugi::xml_node node = scratch.append_child("Resource");
    source.SaveToXml(node);
    LoadFromXml(node);
    FFileNameFromDocument = source.FFileNameFromDocument;
    // The copy must not share the source's archive stream; with the name cleared, the next write
    // picks a new one.
    FArchiveName.clear();
    // The copy owns its bytes from here on: written under a name of its own at the next flush.
    if (FStorage == rsArchive && FData.Size() > 0) FDataChanged = true;
    // With another owner, the read from XML looked in this resource's own archive or owner, so the
    // bytes are copied from the source directly.
    if ((FStorage == rsExternal || FStorage == rsArchive) && source.FOwner != FOwner) {
        source.EnsureData();
        FData.SetSize(0);
        FData.CopyFrom(source.FData, 0);
        FDataChanged = true;
    }
}

void TdtpResource::SaveToXml(pugi::xml_node node)
{
    TGuard guard;
    // The class name goes first so a reader can make the right class before loading the rest.
    xml::AddString(node, "ClassName", GetClassName());
    EncodeObject();
    switch (FStorage) {
        case rsEmbedded:
            WriteEmbeddedData(node);
            break;
        case rsArchive:
            // Written before the names are recorded, so a stream name picked here is saved: a new
            // archive resource gets a name from NewTempName(".png") and that name appears as
            // ArchiveName.
            WriteToArchive();
            break;
        case rsExternal:
            WriteToFile();
            break;
        case rsNone:
            break;
    }
    if (!FArchiveName.empty()) xml::AddString(node, "ArchiveName", FArchiveName);
    if (!FFileName.empty()) xml::AddString(node, "FileName", FFileName);
    xml::AddString(node, "Storage", ResourceStorageName(FStorage));
}

void TdtpResource::WriteEmbeddedData(pugi::xml_node node)
{
    if (FData.Size() == 0) return;
    const std::vector<uint8_t> bytes = StreamBytes(FData);
    pugi::xml_node data = node.append_child("Data");
    // The byte count is saved so ReadEmbeddedData can check the decoded length.
    xml::AddInteger(data, "Size", static_cast<int64_t>(bytes.size()));
    xml::AddString(data, "Filter", "Base64");
    xml::AddString(data, "Buffer", Base64Encode(bytes));
    // The XML now holds the bytes, so they count as written.
    FDataChanged = false;
}

void TdtpResource::LoadFromXml(pugi::xml_node node)
{
    TGuard guard;
    Clear();
    FArchiveName = xml::ReadString(node, "ArchiveName", "");
    FFileName = xml::ReadString(node, "FileName", "");
    // Any name read here is never written to by WriteToFile.
    FFileNameFromDocument = !FFileName.empty();
    const std::string storage = xml::ReadString(node, "Storage", "");
    for (int value = rsNone; value <= rsEmbedded; ++value)
        if (storage == kStorageNames[value]) FStorage = static_cast<TdtpResourceStorage>(value);
    switch (FStorage) {
        case rsArchive:
            ReadFromArchive();
            break;
        case rsEmbedded:
            ReadEmbeddedData(node);
            break;
        case rsExternal:
            ReadFromFile();
            break;
        case rsNone:
            break;
    }
}

void TdtpResource::ReadEmbeddedData(pugi::xml_node node)
{
    ClearBytes();
    const pugi::xml_node data = xml::FindChild(node, "Data");
    if (!data) return;
    const int64_t size = xml::ReadInt64(data, "Size", 0);
    // A missing or zero size means no bytes, accepted before the filter is checked.
    if (size == 0) return;
    const std::string filter = xml::ReadString(data, "Filter", "");
    if (filter != "BinHex" && filter != "Base64") throw EResourceError("Unsupported binary encoding");
    if (size < 0 || size > kMaxResourceBytes) throw EResourceError("Embedded data is corrupted");
    const std::string text = xml::ReadString(data, "Buffer", "");
    const std::optional<std::vector<uint8_t>> bytes =
        filter == "Base64" ? Base64Decode(text) : HexDecode(text);
    if (!bytes) throw EResourceError("Embedded data is corrupted");
    // The decoded length must equal the saved size exactly.
    if (static_cast<int64_t>(bytes->size()) != size)
        throw EResourceError("Embedded data does not match its size");
    FData.WriteBuffer(*bytes);
}

// ---- The class registry ----

std::vector<TResourceClassHolder>& ResourceClassList()
{
    static std::vector<TResourceClassHolder> list;
    return list;
}

void RegisterResourceClass(const TResourceClassHolder& holder)
{
    // The first class registered under a name wins; later ones with the same name, in any case,
    // are ignored.
    if (FindResourceClass(holder.ClassName)) return;
    ResourceClassList().push_back(holder);
}

const TResourceClassHolder* FindResourceClass(const std::string& className)
{
    // The result points into the vector, so it stays valid only until the next registration grows
    // it.
    for (const TResourceClassHolder& holder : ResourceClassList())
        if (SameText(holder.ClassName, className)) return &holder;
    return nullptr;
}

// ---- TdtpResourceThread ----

TdtpResourceThread::TdtpResourceThread() : FClock([] { return std::chrono::steady_clock::now(); })
{
    // The interval is counted from construction until Start or SetClock resets it.
    FLastPurge = FClock();
}

TdtpResourceThread::~TdtpResourceThread()
{
    // The thread is joined before the list is touched, so no purge runs while the resources are
    // unlinked.
    Stop();
    TGuard guard;
    // Unlinked so that resources outliving the list do not reach it on removal.
    for (TdtpResource* resource : FList) resource->FList = nullptr;
}

void TdtpResourceThread::Add(TdtpResource* resource)
{
    TGuard guard;
    // New resources go to the front as most recently used; one already listed stays put.
    if (std::find(FList.begin(), FList.end(), resource) == FList.end()) FList.insert(FList.begin(), resource);
}

void TdtpResourceThread::Remove(TdtpResource* resource)
{
    TGuard guard;
    std::erase(FList, resource);
}

void TdtpResourceThread::Touch(TdtpResource* resource)
{
    TGuard guard;
    const auto found = std::find(FList.begin(), FList.end(), resource);
    // Moves the resource to the front, others keeping their order: [A, B, C] with C touched
    // becomes [C, A, B]. An unlisted resource still counts an access.
    if (found != FList.end() && found != FList.begin()) std::rotate(FList.begin(), found, found + 1);
    ++FAccesses;
    NoteAccesses();
    ReleaseBeyondHeldBytes();
}

void TdtpResourceThread::NoteAccesses()
{
    const bool enough = FAccesses > FRules.MinAccesses;
    {
        // The global lock is held here and the sleeping thread never takes it while it holds FWakeMutex.
        const std::lock_guard lock(FWakeMutex);
        // Only a change of the flag does anything; the notify is sent after FWakeMutex is
        // released.
        if (enough == FEnoughAccesses) return;
        FEnoughAccesses = enough;
    }
    // Only the change to true wakes the thread; a change to false lets it fall back to an untimed
    // wait at its next loop.
    if (enough) FWake.notify_all();
}

void TdtpResourceThread::ReleaseBeyondHeldBytes()
{
    int64_t total = 0;
    for (const TdtpResource* resource : FList) total += resource->GetMemoryUsed();
    if (total <= FRules.MaxHeldBytes) return;
    // The one just used stays, whatever its size.
    const std::vector<TdtpResource*> list = FList;
    // Walks from the least recently used and stops at index 1. Example: limit 100 MB, total 130
    // MB, the last resource holds 40 MB and drops to 0, so the total becomes 90 MB and the walk
    // ends.
    for (size_t i = list.size(); i-- > 1 && total > FRules.MaxHeldBytes;) {
        const int64_t used = list[i]->GetMemoryUsed();
        try {
            list[i]->ReleaseMemory();
        } catch (const std::exception&) {
        }
        // Subtracts what was actually freed; a locked resource frees nothing, so the walk moves on
        // to the next.
        total -= used - list[i]->GetMemoryUsed();
    }
}

void TdtpResourceThread::Purge()
{
    TGuard guard;
    // With no more than MaxKept listed, nothing is released whatever the bytes.
    if (static_cast<int>(FList.size()) <= FRules.MaxKept) return;
    // A release never touches the list, but a copy keeps the walk safe whatever a resource does.
    const std::vector<TdtpResource*> list = FList;
    int64_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // Example: MaxKept 10, MaxKeptBytes 100 MB, the first resources hold 60, 50 and 30 MB: 60
        // and 50 are kept (110 MB), the 30 MB one is released, and so is every one from index 10
        // on.
        if (static_cast<int>(i) < FRules.MaxKept && kept <= FRules.MaxKeptBytes) {
            kept += list[i]->GetMemoryUsed();
            continue;
        }
        // One resource that cannot write its bytes back must not stop the others from releasing theirs.
        try {
            list[i]->ReleaseMemory();
        } catch (const std::exception&) {
        }
    }
}

bool TdtpResourceThread::Tick()
{
    TGuard guard;
    const auto now = FClock();
    // Both must hold: more than Interval since the last purge and more than MinAccesses accesses.
    if (now - FLastPurge <= FRules.Interval || FAccesses <= FRules.MinAccesses) return false;
    Purge();
    FLastPurge = now;
    // Counting starts again after each purge, and NoteAccesses puts the thread back into its
    // untimed wait.
    FAccesses = 0;
    NoteAccesses();
    return true;
}

void TdtpResourceThread::Start()
{
    // A running thread is left as it is.
    if (FThread.joinable()) return;
    {
        TGuard guard;
        // The first purge waits a full interval after the start.
        FLastPurge = FClock();
    }
    FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

void TdtpResourceThread::Stop()
{
    if (!FThread.joinable()) return;
    // request_stop also ends a wait on FWake, since the waits take the stop token.
    FThread.request_stop();
    FThread.join();
    // Left empty so that Start can run the thread again.
    FThread = std::jthread();
}

void TdtpResourceThread::Execute(std::stop_token stop)
{
    // Named for the system's thread lists (top, a debugger).
    pthread_setname_np(pthread_self(), "sc-resources");
    while (!stop.stop_requested()) {
        try {
            // A purge that fails leaves the thread running for the next wake.
            Tick();
        } catch (const std::exception&) {
        }
        // The rules are read under the global lock before FWakeMutex is taken, so this thread
        // never holds FWakeMutex while waiting for the global lock.
        const std::chrono::milliseconds wake = Rules().Wake;
        std::unique_lock lock(FWakeMutex);
        // With enough accesses it wakes every Wake to look again (the always-false predicate makes
        // it wait out the time); otherwise it sleeps until the flag becomes true or a stop is
        // requested.
        if (FEnoughAccesses)
            FWake.wait_for(lock, stop, wake, [] { return false; });
        else
            FWake.wait(lock, stop, [this] { return FEnoughAccesses; });
    }
}

void TdtpResourceThread::SetRules(const TPurgeRules& rules)
{
    TGuard guard;
    FRules = rules;
    // MinAccesses may have changed, so the flag is recomputed.
    NoteAccesses();
}

TPurgeRules TdtpResourceThread::Rules() const
{
    TGuard guard;
    return FRules;
}

void TdtpResourceThread::SetClock(TClock clock)
{
    TGuard guard;
    FClock = std::move(clock);
    // The interval restarts on the new clock, so a test's clock does not trigger a purge at once.
    FLastPurge = FClock();
}

int TdtpResourceThread::Count() const
{
    TGuard guard;
    return static_cast<int>(FList.size());
}

int TdtpResourceThread::Accesses() const
{
    TGuard guard;
    return FAccesses;
}

std::vector<TdtpResource*> TdtpResourceThread::List() const
{
    TGuard guard;
    return FList;
}

TdtpResourceThread& ResourceThread()
{
    // Never destroyed: resources owned by static objects leave the list after it would otherwise be gone.
    static auto* thread = new TdtpResourceThread;
    return *thread;
}

void StartResourceThread()
{
    ResourceThread().Start();
}

void StopResourceThread()
{
    ResourceThread().Stop();
}

void PurgeResources()
{
    // Purges the current list, which is a scope's list while a TResourceListScope is alive.
    CurrentList().load()->Purge();
}

TResourceListScope::TResourceListScope(TdtpResourceThread& thread)
    : FPrevious(CurrentList().exchange(&thread))
{
}

TResourceListScope::~TResourceListScope()
{
    CurrentList().store(FPrevious);
}

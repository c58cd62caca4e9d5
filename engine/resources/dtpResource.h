#pragma once
// Shared byte data of a document (pictures above all). A resource keeps its data at one of three levels:
// nothing in memory (0), the encoded bytes (1), or the decoded object as well (2). Where the bytes come from
// and go to is its storage: embedded in the resource's own XML, a stream of the owning document's archive,
// an outside file, or nowhere.
//
// The resource thread keeps every listed resource in a most-recently-used list and, every few seconds, lets
// all but the most recently used ones drop their memory, so that a document with many pictures stays within
// a memory budget. Its lock is the program's global resource lock: every state change of a resource runs
// under it, and whoever also needs an archive's own lock takes the resource lock first.
//
// The decoded object is reached only through a TLockedResource, which holds the resource locked: a locked
// resource is never purged, so the object cannot be freed while it is in use.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

class TdtpDocument;
class TkxStorage;

class EResourceError : public Exception {
    using Exception::Exception;
};

// The values are the order of the XML names "None", "External", "Archive", "Embedded".
enum TdtpResourceStorage : uint8_t { rsNone, rsExternal, rsArchive, rsEmbedded };

const char* ResourceStorageName(TdtpResourceStorage storage);

// The most bytes a resource takes from a file, an archive stream or its XML; more is refused as corrupt
// (a picture of TBitmap32::kMaxPixels compresses far below this).
inline constexpr int64_t kMaxResourceBytes = int64_t{256} << 20;

// ---- The global resource lock ----------------------------------------------------------------------------

// Recursive: the document holds it around a load while the resources it reads take it again.
void LockResources();
void UnlockResources();

// The global lock as a BasicLockable, for std::lock_guard and std::unique_lock.
struct TResourcesLock {
    void lock() { LockResources(); }
    void unlock() { UnlockResources(); }
};

// ---- Bytes in whole memory pages -------------------------------------------------------------------------

// The encoded bytes of a resource, kept in whole memory pages so that large pictures never need one
// contiguous block. Seeking past the end grows the stream to the new position.
class TMapStream : public TStream {
public:
    // pageSize 0 stands for the system's memory page size.
    explicit TMapStream(size_t pageSize = 0);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }
    void SetSize(int64_t newSize) override;

    size_t PageSize() const { return FPageSize; }
    size_t PageCount() const { return FPages.size(); }

private:
    size_t FPageSize;
    std::vector<std::unique_ptr<uint8_t[]>> FPages;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// The system's memory page size; "Memory map page size is zero" when it reports none.
size_t SystemPageSize();

// ---- Resources -------------------------------------------------------------------------------------------

// The decoded form of a resource's bytes; each resource class has its own.
class TResourceObject {
public:
    virtual ~TResourceObject() = default;
};

class TdtpResource;
class TdtpResourceThread;

// Deletes a resource after taking it out of the resource list, so the purge never sees it half destroyed.
struct TResourceDeleter {
    void operator()(TdtpResource* resource) const;
};
template <class T>
using TResourcePtr = std::unique_ptr<T, TResourceDeleter>;

// Holds a resource locked for as long as it lives and gives its decoded object (or nothing).
template <class T>
class TLockedResource {
public:
    TLockedResource(TdtpResource* resource, T* object) : FResource(resource), FObject(object) {}
    TLockedResource(TLockedResource&& other) noexcept
        : FResource(std::exchange(other.FResource, nullptr)), FObject(std::exchange(other.FObject, nullptr))
    {
    }
    TLockedResource(const TLockedResource&) = delete;
    TLockedResource& operator=(const TLockedResource&) = delete;
    TLockedResource& operator=(TLockedResource&&) = delete;
    ~TLockedResource();

    T* get() const { return FObject; }
    T* operator->() const { return FObject; }
    T& operator*() const { return *FObject; }
    explicit operator bool() const { return FObject != nullptr; }

private:
    TdtpResource* FResource;
    T* FObject;
};

class TdtpResource {
public:
    using TNotifyEvent = std::function<void(TdtpResource* sender)>;
    // Decodes the sender's Data into object, or encodes object into the sender's Data.
    using TObjectEvent = std::function<void(TdtpResource* sender, std::unique_ptr<TResourceObject>& object)>;

    static constexpr const char* ClassName = "TdtpResource";

    // A resource is listed for purging only when made by MakeResource; one built directly never is.
    explicit TdtpResource(TdtpDocument* owner = nullptr);
    virtual ~TdtpResource();
    TdtpResource(const TdtpResource&) = delete;
    TdtpResource& operator=(const TdtpResource&) = delete;

    virtual const char* GetClassName() const { return ClassName; }

    // ---- Locking ----
    // Lock counts up and takes the global lock; Unlock gives it back and counts down. A locked resource is
    // never purged. More Unlock than Lock raises "Access count mismatch".
    void Lock();
    void Unlock();
    int LockCount() const { return FLockCount.load(); }
    // The decoded object, held locked by the result.
    TLockedResource<TResourceObject> LockedObject();

    // ---- Properties ----
    TdtpDocument* Owner() const { return FOwner; }
    void SetOwner(TdtpDocument* owner);
    TdtpResourceStorage Storage() const { return FStorage; }
    void SetStorage(TdtpResourceStorage storage);
    std::string ArchiveName() const;
    void SetArchiveName(const std::string& name);
    std::string FileName() const;
    // A name the program chose this session; only such a name is ever written to.
    void SetFileName(const std::string& name);
    // The name with its extension replaced by ext (ext alone when the name is empty).
    void SetExtension(const std::string& ext);
    // The lower-cased extension of FileName, with its dot.
    std::string GetFileExt() const;

    // 2 with a decoded object or one newer than the bytes, 1 with bytes, else 0.
    int GetLevel() const;
    void SetLevel(int level);
    int64_t GetMemoryUsed() const;
    bool IsMissing() const;
    // The owner's archive, or nil.
    TkxStorage* GetArchive() const;
    // The encoded bytes; read or change them only while the resource is locked.
    TStream& Data() { return FData; }

    // ---- Operations ----
    // Copies kinds, names and bytes through the source's XML; the source first writes out what it holds.
    virtual void Assign(TdtpResource& source);
    virtual void CollectArchiveNames(std::vector<std::string>& list) const;
    virtual void Clear();
    // Drops what can be read again: to level 0 for "External" and "Archive", to level 1 (the bytes are the
    // only copy) for "None" and "Embedded". Nothing while locked.
    virtual void ReleaseMemory();
    virtual void LoadFromXml(pugi::xml_node node);
    virtual void SaveToXml(pugi::xml_node node);

    // Reads a file the user chose; "File does not exist: %s" when there is none.
    void LoadFromFile(const std::string& fileName);
    // Makes the bytes current and writes changed bytes to their storage.
    void Flush();
    void SetObject(std::unique_ptr<TResourceObject> object);

    TObjectEvent OnLoadObject;
    TObjectEvent OnStoreObject;
    TNotifyEvent OnLoaded;
    TNotifyEvent OnChange;

protected:
    // Touches the resource, decodes when needed and returns the object; the caller holds the lock.
    TResourceObject* GetObject();
    TResourceObject* Object() const { return FObject.get(); }
    void SetObjectNewer(bool value) { FObjectNewer = value; }
    // Gives the object to the resource without marking it newer, touching or notifying.
    void ReplaceObject(std::unique_ptr<TResourceObject> object) { FObject = std::move(object); }
    void DoChange();

    // Decodes data (at position 0) into a new object.
    virtual std::unique_ptr<TResourceObject> LoadObject(TStream& data);
    // Encodes object into data, which is empty.
    virtual void StoreObject(TResourceObject& object, TStream& data);
    // Fills data with what the file holds; the file is a regular file of at most kMaxResourceBytes.
    virtual void ReadFileData(const std::string& fileName, TStream& data);
    virtual int64_t GetObjectSize() const;

    // Reads a file the way the base class does: its bytes unchanged.
    static void ReadWholeFile(const std::string& fileName, TStream& data);

private:
    friend class TdtpResourceThread;
    friend void ResourceListAdd(TdtpResource* resource);
    friend void ResourceListRemove(TdtpResource* resource);
    friend void ResourceListTouch(TdtpResource* resource);

    void ReleaseObject();
    void ReleaseData();
    void EnsureData();
    void EncodeObject();
    void DecodeObject();
    void ReadFromFile();
    void ReadFromArchive();
    void WriteToArchive();
    void WriteToFile();
    void ReadEmbeddedData(pugi::xml_node node);
    void WriteEmbeddedData(pugi::xml_node node);
    void ClearBytes();

    std::atomic<int> FLockCount = 0;
    TdtpDocument* FOwner = nullptr;
    std::string FArchiveName;
    std::string FFileName;
    // FileName came from a document (XML or a copy of it): it is read from, never written to.
    bool FFileNameFromDocument = false;
    bool FObjectNewer = false;
    TMapStream FData;
    bool FDataChanged = false;
    bool FDataLoaded = false;
    TdtpResourceStorage FStorage = rsEmbedded;
    std::unique_ptr<TResourceObject> FObject;
    // The list the resource is in, or nil.
    TdtpResourceThread* FList = nullptr;
};

template <class T>
TLockedResource<T>::~TLockedResource()
{
    if (FResource) FResource->Unlock();
}

void ResourceListAdd(TdtpResource* resource);
void ResourceListRemove(TdtpResource* resource);
void ResourceListTouch(TdtpResource* resource);

// Makes a resource of class T and lists it for purging.
template <class T, class... Args>
TResourcePtr<T> MakeResource(Args&&... args)
{
    TResourcePtr<T> resource(new T(std::forward<Args>(args)...));
    ResourceListAdd(resource.get());
    return resource;
}

// ---- The class registry ----------------------------------------------------------------------------------

struct TResourceClassHolder {
    std::string ClassName;
    TResourcePtr<TdtpResource> (*New)(TdtpDocument* owner) = nullptr;
};

std::vector<TResourceClassHolder>& ResourceClassList();
void RegisterResourceClass(const TResourceClassHolder& holder);
// nullptr for a name no class has (compared without regard to case).
const TResourceClassHolder* FindResourceClass(const std::string& className);

template <class T>
void RegisterResourceClass()
{
    RegisterResourceClass(TResourceClassHolder{
        T::ClassName,
        [](TdtpDocument* owner) -> TResourcePtr<TdtpResource> { return MakeResource<T>(owner); }});
}

// ---- The resource thread ---------------------------------------------------------------------------------

// When a purge runs and what it keeps. The defaults are the program's; tests shrink them.
struct TPurgeRules {
    // A purge runs only when more resources than this are listed, and keeps at most this many.
    int MaxKept = 10;
    // Resources are kept, most recent first, while the total so far is at most this; the one that crosses
    // it is the last kept.
    int64_t MaxKeptBytes = 104857600;
    // Whenever a resource is used and all listed resources hold more than this, the least recently used
    // that nobody holds are released at once, down to this: one paint of a page of large pictures would
    // otherwise hold them all until the next purge.
    int64_t MaxHeldBytes = 104857600;
    // The thread purges when more than this time has passed since the last purge ...
    std::chrono::milliseconds Interval{2000};
    // ... and more than this many accesses were counted.
    int MinAccesses = 20;
    // How often the thread wakes to look once more than MinAccesses were counted; until then nothing can be
    // due and the thread sleeps until enough accesses wake it, so a program at rest is never woken.
    std::chrono::milliseconds Wake{10};
};

class TdtpResourceThread {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    TdtpResourceThread();
    ~TdtpResourceThread();
    TdtpResourceThread(const TdtpResourceThread&) = delete;
    TdtpResourceThread& operator=(const TdtpResourceThread&) = delete;

    void Add(TdtpResource* resource);
    void Remove(TdtpResource* resource);
    // Moves the resource to the front and counts one access.
    void Touch(TdtpResource* resource);
    void Purge();
    // One wake of the thread: purges when the rules say so. Returns whether it purged.
    bool Tick();

    void Start();
    // Asks the thread to end and waits for it.
    void Stop();
    bool Running() const { return FThread.joinable(); }

    void SetRules(const TPurgeRules& rules);
    TPurgeRules Rules() const;
    void SetClock(TClock clock);
    int Count() const;
    int Accesses() const;
    // The listed resources, most recently used first.
    std::vector<TdtpResource*> List() const;

private:
    void Execute(std::stop_token stop);
    void ReleaseBeyondHeldBytes();
    // Brings FEnoughAccesses up to date and wakes the thread when it becomes true. Called under the global
    // lock.
    void NoteAccesses();

    std::vector<TdtpResource*> FList;  // most recently used first
    int FAccesses = 0;
    // FAccesses > FRules.MinAccesses, for the sleeping thread to read without the global lock; written
    // under FWakeMutex so that a wake cannot fall between its test and its wait.
    bool FEnoughAccesses = false;
    std::chrono::steady_clock::time_point FLastPurge;
    TPurgeRules FRules;
    TClock FClock;
    std::mutex FWakeMutex;
    std::condition_variable_any FWake;
    std::jthread FThread;
};

// The one resource thread of the program; it exists (unstarted) before InitializeUnits starts it.
TdtpResourceThread& ResourceThread();
void StartResourceThread();
void StopResourceThread();
// Purges now, on the calling thread.
void PurgeResources();

// Lists resources made by MakeResource in thread while it lives, instead of in the program's one list; for
// tests that need a list of their own.
class TResourceListScope {
public:
    explicit TResourceListScope(TdtpResourceThread& thread);
    ~TResourceListScope();
    TResourceListScope(const TResourceListScope&) = delete;
    TResourceListScope& operator=(const TResourceListScope&) = delete;

private:
    TdtpResourceThread* FPrevious;
};

#pragma once
// One memory budget for all render caches of a document. Each cache is clipped to what can be seen, yet a
// document of many large turned or shadowed shapes could still hold far more pixels than a desktop has; the
// budget keeps the total bounded by dropping the caches used least recently. A cache that does not fit even
// then is drawn through a short-lived cache of only what one paint shows.

#include <cstdint>
#include <mutex>
#include <vector>

class TdtpShape;

class TdtpCacheBudget {
public:
    // 2^25 pixels: 128 MB of caches, room for several page-sized caches at print resolution.
    static constexpr int64_t kDefaultPixels = int64_t{1} << 25;

    explicit TdtpCacheBudget(int64_t limitPixels = kDefaultPixels) : FLimit(limitPixels) {}
    TdtpCacheBudget(const TdtpCacheBudget&) = delete;
    TdtpCacheBudget& operator=(const TdtpCacheBudget&) = delete;

    int64_t Limit() const { return FLimit; }
    void SetLimit(int64_t pixels) { FLimit = pixels; }
    // Pixels held by the caches registered now.
    int64_t Used() const
    {
        const std::lock_guard lock(FLock);
        return FUsed;
    }

    // Makes room for a cache of `pixels` owned by shape, dropping the least recently used caches of shapes
    // that are not being painted; registers it and returns true when it fits, else false (nothing is
    // registered then, and the caller draws without keeping its cache).
    bool Reserve(TdtpShape* shape, int64_t pixels);
    // The shape drew from its cache: it becomes the most recently used.
    void Touch(const TdtpShape* shape);
    // The shape's cache is gone.
    void Release(const TdtpShape* shape);

private:
    struct TEntry {
        TdtpShape* Shape;
        int64_t Pixels;
        uint64_t Stamp;
    };
    // Caches of a page are built on several threads at once. Recursive: a dropped cache releases itself.
    mutable std::recursive_mutex FLock;
    int64_t FLimit;
    int64_t FUsed = 0;
    uint64_t FClock = 0;
    std::vector<TEntry> FEntries;
};

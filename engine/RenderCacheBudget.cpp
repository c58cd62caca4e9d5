/*
 * Tracks how many pixels the registered render caches hold, all under one lock, and frees the
 * least recently stamped caches to make room: Reserve registers a cache, Touch restamps it when it
 * is drawn from, and Release forgets it.
 */
#include "engine/RenderCacheBudget.h"

#include <algorithm>

#include "engine/dtpShape.h"

bool TdtpCacheBudget::Reserve(TdtpShape* shape, int64_t pixels)
{
    const std::lock_guard lock(FLock);
    // The shape's earlier cache is forgotten first, so a refused request leaves that shape with no
    // registered cache.
    Release(shape);
    if (pixels > FLimit) return false;
    // With a limit of 100, A of 50 pixels (stamp 1) and B of 30 (stamp 2), reserving 40 drops only
    // A, because 30 + 40 then fits.
    while (FUsed + pixels > FLimit) {
        // The oldest cache whose shape is not drawing right now: a group's cache being filled must stay.
        auto victim = FEntries.end();
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            if (!it->Shape->RenderCacheInUse() && (victim == FEntries.end() || it->Stamp < victim->Stamp))
                victim = it;
        // Every cache left is in use, so no more room can be made.
        if (victim == FEntries.end()) return false;
        TdtpShape* dropped = victim->Shape;
        FUsed -= victim->Pixels;
        FEntries.erase(victim);
        dropped->FreeRenderCache();
    }
    FEntries.push_back({shape, pixels, ++FClock});
    FUsed += pixels;
    return true;
}

void TdtpCacheBudget::Touch(const TdtpShape* shape)
{
    const std::lock_guard lock(FLock);
    for (TEntry& entry : FEntries)
        if (entry.Shape == shape) entry.Stamp = ++FClock;
}

void TdtpCacheBudget::Release(const TdtpShape* shape)
{
    const std::lock_guard lock(FLock);
    const auto it =
        std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.Shape == shape; });
    if (it == FEntries.end()) return;
    FUsed -= it->Pixels;
    FEntries.erase(it);
}

#include "engine/effects/dtpEmbossEffects.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ThreadPool.h"
#include "platform/XmlHelper.h"

void TdtpEmbossEffect::SetEmboss(int value)
{
    SetParameter(FEmboss, value, TMarginChange::Moves);
}

namespace {

// Below this many pixels per range a second thread costs more than it saves.
constexpr int64_t kEmbossChunkPixels = int64_t{1} << 16;

inline TColor32 Relit(TColor32 c, TColor32 n)
{
    TColor32 result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t cc = (c >> shift) & 0xFF;
        const uint32_t nc = (n >> shift) & 0xFF;
        result |= (((255 - nc) + cc) >> 1) << shift;
    }
    return result;
}

}  // namespace

void TdtpEmbossEffect::Apply(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const int64_t w = bitmap.Width();
    const int64_t n = bitmap.PixelCount();
    const int64_t last = n - w;  // the last row stays as it is
    if (last <= 0) return;
    const int64_t d = w + FEmboss;
    TColor32* bits = bitmap.Bits();
    // The neighbour of pixel i is pixel i + d, read as it was before the effect. Within a range, walking away
    // from the neighbours (forwards when they lie ahead, backwards when behind) reads every one of them
    // before it changes. Neighbours in another range, which another thread may be changing, are read from a
    // copy of them taken first (the halo); so the picture is cut into ranges like every other effect.
    const size_t chunks = static_cast<size_t>(
        std::clamp<int64_t>(last / kEmbossChunkPixels, 1, SharedThreadPool().ThreadCount()));
    struct THalo {
        int64_t Begin = 0, End = 0;  // pixels of other ranges, copied
        std::vector<TColor32> Pixels;
    };
    std::vector<THalo> halos(chunks);
    const auto rangeOf = [&](size_t k) {
        return std::pair<int64_t, int64_t>{last * static_cast<int64_t>(k) / static_cast<int64_t>(chunks),
                                           last * static_cast<int64_t>(k + 1) / static_cast<int64_t>(chunks)};
    };
    for (size_t k = 0; k < chunks && chunks > 1; ++k) {
        const auto [begin, end] = rangeOf(k);
        THalo& halo = halos[k];
        halo.Begin = d >= 0 ? end : std::max<int64_t>(begin + d, 0);
        halo.End = d >= 0 ? std::min(end + d, last) : begin;
        if (halo.End > halo.Begin) halo.Pixels.assign(bits + halo.Begin, bits + halo.End);
    }
    const auto run = [&](size_t k) {
        const auto [begin, end] = rangeOf(k);
        const THalo& halo = halos[k];
        const auto relight = [&](int64_t i) {
            const TColor32 c = bits[i];
            if ((c >> 24) == 0) return;
            const int64_t j = i + d;
            TColor32 neighbour = 0;
            if (j >= halo.Begin && j < halo.End && !halo.Pixels.empty())
                neighbour = halo.Pixels[static_cast<size_t>(j - halo.Begin)];
            else if (j >= 0 && j < n)
                neighbour = bits[j];
            bits[i] = Relit(c, neighbour);
        };
        if (d >= 0) {
            for (int64_t i = begin; i < end; ++i) relight(i);
        } else {
            for (int64_t i = end - 1; i >= begin; --i) relight(i);
        }
    };
    SharedThreadPool().ParallelFor(
        chunks,
        [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) run(k);
        },
        chunks);
}

void TdtpEmbossEffect::LoadFromXml(pugi::xml_node node)
{
    TdtpEffect::LoadFromXml(node);
    FEmboss = xml::ReadInteger(node, "Emboss", 0);
}

void TdtpEmbossEffect::SaveToXml(pugi::xml_node node) const
{
    TdtpEffect::SaveToXml(node);
    xml::WriteInteger(node, "Emboss", FEmboss, 0);
}

void RegisterEmbossEffect()
{
    RegisterEffectClass<TdtpEmbossEffect>(1);
}

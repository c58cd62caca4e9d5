/*
 * Spreads the decoding of thumbnail-list icons over the Qt event loop. Fill decodes the first
 * kIconsAtOnce icons straight away and queues the rest as a TPending. DecodeMore, run from
 * zero-delay single-shot timers, works the queue front first in slices of about 30 ms and
 * reschedules itself while anything is left. Both go through DecodeOne, which decodes the next
 * index and puts the icon on the list item and into the optional image vector.
 */
#include "content/ui/LazyIcons.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {

// Milliseconds of decoding between two looks at the event queue: short enough that typing stays smooth.
constexpr qint64 kSliceMs = 30;

}  // namespace

void TLazyIcons::DecodeOne(TPending& pending)
{
    const size_t i = pending.Next++;
    QImage icon = pending.Decode(i);
    if (QListWidgetItem* item = pending.List ? pending.List->item(static_cast<int>(i)) : nullptr)
        item->setIcon(QIcon(QPixmap::fromImage(icon)));
    if (pending.Images && i < pending.Images->size()) (*pending.Images)[i] = std::move(icon);
}

void TLazyIcons::Fill(QListWidget& list, size_t count, TDecode decode, std::vector<QImage>* images)
{
    // A newer Fill for the same list drops the older job for it.
    std::erase_if(FPending, [&list](const TPending& pending) { return pending.List == &list; });
    TPending pending{&list, images, std::move(decode), count, 0};
    while (pending.Next < count && pending.Next < kIconsAtOnce) DecodeOne(pending);
    if (pending.Next >= count) return;
    FPending.push_back(std::move(pending));
    // A timer is started only when the queue was empty before; otherwise a DecodeMore that is
    // already scheduled reaches the new job later.
    if (FPending.size() == 1) QTimer::singleShot(0, this, [this] { DecodeMore(); });
}

void TLazyIcons::DecodeMore()
{
    QElapsedTimer slice;
    slice.start();
    while (!FPending.empty() && slice.elapsed() < kSliceMs) {
        TPending& pending = FPending.front();
        // A list that went away takes its icons with it.
        if (pending.List) DecodeOne(pending);
        // A job is removed once its list has been deleted (the QPointer is null) or its last index
        // is done.
        if (!pending.List || pending.Next >= pending.Count) FPending.erase(FPending.begin());
    }
    if (!FPending.empty()) QTimer::singleShot(0, this, [this] { DecodeMore(); });
}

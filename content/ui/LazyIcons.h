#pragma once
// The icons of a list of thumbnails, decoded a few at a time. A content folder may hold thousands of
// thumbnails; decoding them all before a list shows would keep the window from showing for many seconds. The
// first screenful is decoded at once, the rest between events, a short slice at a time.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QListWidget;

class TLazyIcons : public QObject {
public:
    // Gives entry i's icon.
    using TDecode = std::function<QImage(size_t)>;

    explicit TLazyIcons(QObject* parent) : QObject(parent) {}

    // Decodes the icons of the first `count` items of list, replacing whatever was still to decode for it:
    // kIconsAtOnce of them before returning, the rest between events. Each icon goes to its item and, when
    // images is given (as long as it lives), to images[i].
    void Fill(QListWidget& list, size_t count, TDecode decode, std::vector<QImage>* images = nullptr);
    // Whether icons are still to be decoded.
    bool Pending() const { return !FPending.empty(); }

    // Icons decoded before Fill returns, enough for the first screen of any list.
    static constexpr size_t kIconsAtOnce = 48;

private:
    struct TPending {
        QPointer<QListWidget> List;
        std::vector<QImage>* Images = nullptr;
        TDecode Decode;
        size_t Count = 0;
        size_t Next = 0;
    };
    static void DecodeOne(TPending& pending);
    void DecodeMore();

    std::vector<TPending> FPending;
};

#pragma once
// TSortedList: an owning list of objects kept in order and searched by bisection. Derived lists supply the
// order by overriding Compare (or a caller sets OnCompare); without either, items order by their addresses.
// With Sorted off, Add appends and Find scans for the very object.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

template <typename T>
class TSortedList {
public:
    using TCompareEvent = std::function<int(const T* item1, const T* item2)>;

    TSortedList() = default;
    virtual ~TSortedList() = default;
    TSortedList(const TSortedList&) = delete;
    TSortedList& operator=(const TSortedList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    T* Items(int index) const { return FItems[index].get(); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value)
    {
        if (value)
            Sort();
        else
            FSorted = false;
    }

    // Negative, 0 or positive as item1 orders before, with or after item2.
    virtual int Compare(const T* item1, const T* item2) const
    {
        if (OnCompare) return OnCompare(item1, item2);
        if (item1 == item2) return 0;
        return std::less<const T*>()(item1, item2) ? -1 : 1;
    }

    // Takes ownership; returns the index the item went to (in front of an equal one when sorted).
    virtual int Add(std::unique_ptr<T> item)
    {
        int index = Count();
        if (FSorted) Find(item.get(), index);
        FItems.insert(FItems.begin() + index, std::move(item));
        return index;
    }

    // Whether an equal item exists. Sorted: index is where it was found, or where it would be inserted.
    // Unsorted: the position of this very object, or Count.
    virtual bool Find(const T* item, int& index) const
    {
        if (!FSorted) {
            const auto it =
                std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == item; });
            index = static_cast<int>(it - FItems.begin());
            return it != FItems.end();
        }
        return Bisect([&](const T* middle) { return Compare(middle, item); }, index);
    }

    // Quicksort by Compare (middle pivot, exchanges from both ends); the list is sorted afterwards.
    virtual void Sort()
    {
        if (Count() > 1) QuickSort(0, Count() - 1);
        FSorted = true;
    }

    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }

    TCompareEvent OnCompare;

protected:
    // Bisection over the items with compareToKey(item) saying how the item orders against the key sought.
    template <typename F>
    bool Bisect(F compareToKey, int& index) const
    {
        int low = 0;
        int high = Count();
        while (low < high) {
            const int middle = (low + high) / 2;
            const int c = compareToKey(FItems[middle].get());
            if (c == 0) {
                index = middle;
                return true;
            }
            if (c > 0)
                high = middle;
            else
                low = middle + 1;
        }
        index = low;
        return false;
    }

private:
    void QuickSort(int left, int right)
    {
        // The smaller side recurses and the larger one loops, so the depth stays logarithmic.
        while (left < right) {
            int i = left;
            int j = right;
            const T* pivot = FItems[(left + right) / 2].get();
            do {
                while (Compare(FItems[i].get(), pivot) < 0) ++i;
                while (Compare(FItems[j].get(), pivot) > 0) --j;
                if (i <= j) {
                    std::swap(FItems[i], FItems[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (left < j) QuickSort(left, j);
                left = i;
            } else {
                if (i < right) QuickSort(i, right);
                right = j;
            }
        }
    }

    std::vector<std::unique_ptr<T>> FItems;
    bool FSorted = true;
};

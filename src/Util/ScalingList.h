#pragma once
// The program's container templates: the growable array ScalingList, the non-owning sortable pointer
// list NonNullRefScalingList, the value sorter EasyArraySorter, the binary search over a sorted
// list of numbers, and thin combinations of them.
#include <climits>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Assert.h"
#include "CString.h"
#include "Errors.h"

// The growable array. Grows to n + n * 144 / 100 + 10 for a request of n (exactly n with the
// exact-size flag), at most to kMaxElements; slots from count up to capacity - 1 hold constructed elements
// not in use.
template <typename T> class ScalingList {
public:
    ScalingList() = default;
    ScalingList(const ScalingList& other) { *this = other; }
    ScalingList(ScalingList&& other) noexcept { SwapStorage(other); }
    virtual ~ScalingList() { FreeStorage(); }

    ScalingList& operator=(const ScalingList& other) {
        if (this == &other) return *this;
        if (capacity < other.count) Reserve(other.count);
        count = other.count;
        KOVA_ASSERT(count <= capacity);
        if (bitwiseCopy && kTrivial) {
            if (count > 0) std::memcpy(static_cast<void*>(items), other.items, sizeof(T) * count);
        } else {
            for (int i = count - 1; i >= 0; --i)
                items[i] = other.items[i];
        }
        return *this;
    }
    ScalingList& operator=(ScalingList&& other) noexcept {
        if (this != &other) {
            ScalingList moved(std::move(other));
            SwapStorage(moved);
        }
        return *this;
    }

    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    bool HasStorage() const { return items != nullptr; }
    void SetExactSize(int on) { exactSize = on; }
    void SetBitwiseCopy(int on) { bitwiseCopy = on; }

    // The most elements a list holds: its count and capacity are 32-bit.
    static constexpr int32_t kMaxElements = INT32_MAX;

    // Makes room for n elements; n below the count shortens the list.
    void Reserve(int n) {
        if (n < count) count = n < 0 ? 0 : n;
        if (capacity >= n) return;
        // In 64 bits: n + n * 144 / 100 + 10 passes the 32-bit range from about 880 million on, and
        // the growth then stops at the element limit.
        const int64_t wanted = exactSize ? int64_t(n) : int64_t(n) + int64_t(n) * 144 / 100 + 10;
        const int32_t newCapacity = static_cast<int32_t>(wanted > kMaxElements ? kMaxElements : wanted);
        KOVA_ASSERT(newCapacity >= n);
        T* grown = new T[static_cast<size_t>(newCapacity)];
        if (bitwiseCopy && kTrivial) {
            if (count > 0) std::memcpy(static_cast<void*>(grown), items, sizeof(T) * size_t(count));
        } else {
            for (int i = 0; i < count; ++i)
                grown[i] = std::move(items[i]);
        }
        if (capacity != 0) delete[] items;
        items = grown;
        capacity = newCapacity;
        KOVA_ASSERT(count <= capacity);
    }

    // Sets the count to n; when it grows, every slot from the old count to the capacity holds fill.
    void SetSize(int n, const T& fill) {
        if (n < count) {
            count = n < 0 ? 0 : n;
            return;
        }
        const T copy = fill; // fill may live inside this list
        if (capacity < n) Reserve(n);
        KOVA_ASSERT(n <= capacity);
        for (int i = count; i < capacity; ++i)
            items[i] = copy;
        count = n;
    }

    // Empties the list; the storage stays.
    void Clear() { count = 0; }

    int Add(T value) {
        if (count >= capacity) {
            if (count == kMaxElements)
                Raise("ScalingList:: can't grow beyond %ld elements (num=%ld)", kMaxElements, count);
            Reserve(count + 1);
        }
        KOVA_ASSERT(count < capacity && items);
        items[count] = std::move(value);
        return count++;
    }

    // An index outside the list reads the first element; a list without storage raises.
    T& operator[](int index) {
        if (!items) RaiseAssertion(__FILE__, __LINE__, "ScalingList::Indexing an unfilled list");
        if (index < 0 || index >= count) return items[0];
        return items[index];
    }
    const T& operator[](int index) const { return const_cast<ScalingList&>(*this)[index]; }

    T Replace(int index, T value) {
        if (!items || index < 0 || index >= count)
            Raise("ScalingList:: can't set outside of list (non-delete) (index=%ld num=%ld)", index, count);
        T old = std::move(items[index]);
        items[index] = std::move(value);
        return old;
    }

    void Swap(int i, int j) {
        if (!items || i < 0 || i >= count || j < 0 || j >= count) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "ScalingList:: can't set outside of list (non-delete) (i=%ld j=%ld num=%ld)",
                          static_cast<long>(i), static_cast<long>(j), static_cast<long>(count));
            RaiseAssertion(__FILE__, __LINE__, text);
        }
        if (i == j) return;
        using std::swap;
        swap(items[i], items[j]);
    }

    // Removes the element at index, moving the later ones down; the last slot keeps its old value.
    void Delete(int index) {
        if (!items || index < 0 || index >= count)
            Raise("ScalingList:: can't delete what isn't there (index=%ld num=%ld)", index, count);
        if (bitwiseCopy && kTrivial) {
            std::memmove(static_cast<void*>(items + index), items + index + 1,
                         sizeof(T) * (count - index - 1));
        } else {
            for (int i = index; i < count - 1; ++i)
                items[i] = items[i + 1];
        }
        --count;
    }

    // Exchanges storage, count and capacity with another list (the flags stay with each list).
    void SwapStorage(ScalingList& other) noexcept {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

    // Iteration over the elements in use.
    T* begin() { return items; }
    T* end() { return items ? items + count : nullptr; }
    const T* begin() const { return items; }
    const T* end() const { return items ? items + count : nullptr; }

protected:
    static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;

    [[noreturn]] static void Raise(const char* format, int index, int num) {
        char text[128];
        std::snprintf(text, sizeof text, format, static_cast<long>(index), static_cast<long>(num));
        RaiseAssertion(__FILE__, __LINE__, text);
    }

    void FreeStorage() {
        if (capacity != 0 && items) delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t bitwiseCopy = 0;
    int32_t exactSize = 0;
};

// A non-owning list of pointers that sorts itself through one virtual comparison.
template <typename T> class NonNullRefScalingList {
public:
    NonNullRefScalingList() { list.SetBitwiseCopy(1); }
    NonNullRefScalingList(const NonNullRefScalingList& other) : list(other.list) { list.SetBitwiseCopy(1); }
    NonNullRefScalingList& operator=(const NonNullRefScalingList& other) {
        list = other.list;
        return *this;
    }
    virtual ~NonNullRefScalingList() = default;

    // Negative when a comes before b, 0 when equal, positive after.
    virtual int Compare(const T* a, const T* b) = 0;
    virtual int CompareItemToVariant() {
        RaiseAssertion(__FILE__, __LINE__,
                       "NonNullRefScalingList:: no default CompareItemToVariant defined in RefScalingList");
    }

    // Removes null entries, then an exchange sort (not stable).
    virtual void Sort(int ascending) {
        CompactNulls();
        const int n = list.GetCount();
        for (int i = 0; i < n; ++i) {
            T* c = list[i];
            for (int j = n - 1; j > i; --j) {
                T* r = list[j];
                int cmp = Compare(r, c);
                if (!ascending) cmp = -cmp;
                if (cmp < 0) {
                    list[i] = r;
                    list[j] = c;
                    c = r;
                }
            }
        }
    }

    // Merge sort of the whole list, then removal of entries that compare equal.
    virtual void SortUnique(int ascending, ScalingList<T*>& scratch) {
        MergeSort(ascending, 0, list.GetCount(), scratch);
        RemoveDuplicates();
    }

    // Keeps the first entry of each run of entries that compare equal.
    virtual void RemoveDuplicates() {
        const int n = list.GetCount();
        int w = 0;
        for (int i = 0; i < n;) {
            int k = i + 1;
            while (k < n && Compare(list[k], list[i]) == 0)
                ++k;
            list[w++] = list[i];
            i = k;
        }
        SetCount(w);
    }

    // Sets the count to n; every slot from n up to the capacity ends up null.
    void SetCount(int n) {
        for (int i = n; i < list.GetCount(); ++i)
            list[i] = nullptr;
        list.SetSize(n, nullptr);
    }

    void CompactNulls() {
        const int n = list.GetCount();
        int w = 0;
        for (int i = 0; i < n; ++i) {
            if (list[i]) list[w++] = list[i];
        }
        if (w != n) SetCount(w);
    }

    // Sorts entries first..end-1. On a tie the entry of the right-hand run goes first.
    void MergeSort(int ascending, int first, int end, ScalingList<T*>& scratch) {
        scratch.SetExactSize(1);
        if (scratch.GetCapacity() == 0 && end - first > 0) scratch.Reserve(end - first);
        const int n = end - first;
        if (n > 2) {
            const int half = n / 2;
            const int mid = first + half;
            if (half > 1) MergeSort(ascending, first, mid, scratch);
            MergeSort(ascending, mid, end, scratch);
            scratch.Reserve(0);
            int left = first, right = mid;
            while (left < mid && right < end) {
                int cmp = Compare(list[left], list[right]);
                if (!ascending) cmp = -cmp;
                scratch.Add(cmp < 0 ? list[left++] : list[right++]);
            }
            while (left < mid)
                scratch.Add(list[left++]);
            while (right < end)
                scratch.Add(list[right++]);
            for (int i = 0; i < n; ++i)
                list[first + i] = scratch[i];
            scratch.Reserve(0);
        } else if (n == 2) {
            int cmp = Compare(list[first], list[first + 1]);
            if (!ascending) cmp = -cmp;
            if (cmp > 0) list.Swap(first, first + 1);
        }
    }

    int GetCount() const { return list.GetCount(); }
    int Add(T* p) { return list.Add(p); }
    T*& operator[](int index) { return list[index]; }
    T* operator[](int index) const { return list[index]; }
    void Delete(int index) { list.Delete(index); }

    ScalingList<T*> list;
};

// The position of a value in the list being sorted and a pointer to that value.
template <typename T> struct EasyArraySorterElement {
    int32_t index = 0;
    T* value = nullptr;
};

// Orders elements by value, then by index a minus index b.
template <typename Element> class EasyArraySorter;

template <typename T>
class EasyArraySorter<EasyArraySorterElement<T>> : public NonNullRefScalingList<EasyArraySorterElement<T>> {
public:
    int Compare(const EasyArraySorterElement<T>* a, const EasyArraySorterElement<T>* b) override {
        if constexpr (std::is_same_v<T, CString>) {
            const int c = a->value->Compare(*b->value);
            if (c != 0) return c < 0 ? -1 : 1;
        } else {
            if (*a->value < *b->value) return -1;
            if (*b->value < *a->value) return 1;
        }
        return a->index - b->index;
    }
};

namespace scaling_list_detail {

template <typename T> void SortValues(ScalingList<T>& values, int ascending, bool unique) {
    const int n = values.GetCount();
    if (n == 0) return;
    ScalingList<EasyArraySorterElement<T>> elements;
    elements.SetExactSize(1);
    elements.Reserve(n);
    for (int i = 0; i < n; ++i)
        elements.Add({unique ? -1 : i, &values[i]});
    EasyArraySorter<EasyArraySorterElement<T>> sorter;
    sorter.SetCount(n);
    for (int i = 0; i < n; ++i)
        sorter[i] = &elements[i];
    ScalingList<EasyArraySorterElement<T>*> scratch;
    if (unique)
        sorter.SortUnique(ascending, scratch);
    else
        sorter.MergeSort(ascending, 0, n, scratch);
    ScalingList<T> sorted;
    sorted.SetExactSize(1);
    sorted.Reserve(sorter.GetCount());
    for (int i = 0; i < sorter.GetCount(); ++i)
        sorted.Add(*sorter[i]->value);
    values.SwapStorage(sorted);
}

} // namespace scaling_list_detail

// Stable sort of integers: equal values keep their order ascending and come out reversed descending.
template <std::integral T> void SortList(ScalingList<T>& values, int ascending) {
    scaling_list_detail::SortValues(values, ascending, false);
}

// Sorts texts by CString::Compare and removes duplicates.
inline void SortList(ScalingList<CString>& values, int ascending) {
    scaling_list_detail::SortValues(values, ascending, true);
}

// Binary search of key in a sorted list: -1 for an empty list, else the index of the last element
// not greater (ascending; not less, descending) than the key, or 0. The caller compares it.
inline int BinarySearch(bool ascending, const ScalingList<long>& list, const long& key) {
    const int n = list.GetCount();
    if (n == 0) return -1;
    int lo = 0, hi = n;
    while (hi - 1 > lo) {
        const int mid = (lo + hi) / 2;
        const bool above = ascending ? list[mid] > key : list[mid] < key;
        if (above)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// The list type of the factsheet's string lists and of the splitting routines' outputs.
class CCustomStringArray : public ScalingList<CString> {
public:
    CCustomStringArray() = default;
    CCustomStringArray(const CCustomStringArray&) = default;
    CCustomStringArray& operator=(const CCustomStringArray&) = default;
    ~CCustomStringArray() override = default;
};

// A non-owning list with 1-based positions: 0 means no position.
template <typename T> class CObList {
public:
    class MyCoreArrayClass : public NonNullRefScalingList<T> {
    public:
        int Compare(const T*, const T*) override { return 0; }
    };

    int GetCount() const { return core.GetCount(); }
    void AddTail(T* element) { core.Add(element); }
    int GetHeadPosition() const { return core.GetCount() > 0 ? 1 : 0; }
    int Next(int position) const { return position + 1 > core.GetCount() ? 0 : position + 1; }
    T* GetAt(int position) const { return core[position - 1]; }

    MyCoreArrayClass core;
};

// Owns its elements in one list and keeps them ordered through pointers in a sorter of type S.
template <typename T, typename S> class ScalingSortingOwningList {
public:
    ScalingSortingOwningList() { pointers.SetBitwiseCopy(1); }
    ScalingSortingOwningList(const ScalingSortingOwningList&) = delete;
    ScalingSortingOwningList& operator=(const ScalingSortingOwningList&) = delete;
    virtual ~ScalingSortingOwningList() = default; // sorter, then pointers, then elements

    ScalingList<T> elements;
    ScalingList<T*> pointers;
    S sorter;
};

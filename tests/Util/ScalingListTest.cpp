// Growable lists: growth rule, indexing and its errors, deletion, and the sorting tie rules.
#include "Util/ScalingList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/Raised.h"

#include <string>
#include <vector>

#include "RecordingUiHooks.h"

namespace {

template <typename T> std::vector<T> Values(const ScalingList<T>& list) {
    std::vector<T> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
    return out;
}

TEST(ScalingList, GrowthRule) {
    ScalingList<int> a;
    a.Reserve(0);
    EXPECT_FALSE(a.HasStorage());
    EXPECT_EQ(a.GetCapacity(), 0);
    a.Reserve(5);
    EXPECT_EQ(a.GetCapacity(), 22);

    ScalingList<int> exact;
    exact.SetExactSize(1);
    exact.Reserve(5);
    EXPECT_EQ(exact.GetCapacity(), 5);

    ScalingList<int> b;
    EXPECT_EQ(b.Add(10), 0);
    EXPECT_EQ(b.GetCapacity(), 12);
    for (int i = 1; i < 12; ++i)
        b.Add(10 + i);
    EXPECT_EQ(b.GetCapacity(), 12);
    EXPECT_EQ(b.Add(99), 12); // the thirteenth asks for 13
    EXPECT_EQ(b.GetCapacity(), 41);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(b[i], 10 + i) << "growth keeps the elements";

    ScalingList<int> c;
    for (int i = 0; i < 4; ++i)
        c.Add(i);
    c.Reserve(2);
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.GetCapacity(), 12) << "shrinking the count keeps the storage";
}

TEST(ScalingList, GrowthNearTheElementLimitStaysWithinIt) {
    // The rule's sum passes 2^31 from n = 880,116,250 on; below that the rule holds exactly, above it
    // the capacity stops at the limit. Bytes keep the storage small (only reserved, never touched).
    struct Case {
        int n;
        int capacity;
    } cases[] = {
        {880000000, 880000000 + 1267200000 + 10},
        {900000000, ScalingList<char>::kMaxElements},
        {ScalingList<char>::kMaxElements, ScalingList<char>::kMaxElements},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ScalingList<char> list;
        list.Add('x');
        list.Reserve(c.n);
        EXPECT_EQ(list.GetCapacity(), c.capacity);
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list[0], 'x');
    }
}

TEST(ScalingList, SetSizeFillsEverySlotBeyondTheOldCount) {
    ScalingList<int> a;
    a.SetSize(3, 7);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetCapacity(), 17);
    const int* slots = a.begin(); // every allocated slot, also those beyond the count
    for (int i = 0; i < a.GetCapacity(); ++i)
        EXPECT_EQ(slots[i], 7) << "slot " << i;
    a.SetSize(5, 1);
    EXPECT_THAT(Values(a), ::testing::ElementsAre(7, 7, 7, 1, 1));
    a.SetSize(2, 5);
    EXPECT_THAT(Values(a), ::testing::ElementsAre(7, 7)) << "shrinking changes only the count";

    ScalingList<CString> texts;
    texts.Add("x");
    texts.SetSize(3, texts[0]); // the fill lives inside the list
    EXPECT_THAT(Values(texts), ::testing::ElementsAre(CString("x"), CString("x"), CString("x")));
}

TEST(ScalingList, IndexingAndItsErrors) {
    RecordingUiHooks ui;
    ScalingList<int> empty;
    EXPECT_EQ(RaisedText([&] { (void)empty[0]; }), "ScalingList::Indexing an unfilled list");

    ScalingList<int> a;
    for (int v : {4, 5, 6})
        a.Add(v);
    EXPECT_EQ(a[5], 4) << "an index outside the list reads the first element";
    EXPECT_EQ(a[-1], 4);

    EXPECT_EQ(RaisedText([&] { a.Replace(3, 1); }),
              "ScalingList:: can't set outside of list (non-delete) (index=3 num=3)");
    EXPECT_EQ(RaisedText([&] { empty.Replace(0, 1); }),
              "ScalingList:: can't set outside of list (non-delete) (index=0 num=0)");
    EXPECT_EQ(RaisedText([&] { a.Swap(0, 7); }),
              "ScalingList:: can't set outside of list (non-delete) (i=0 j=7 num=3)");
    EXPECT_EQ(RaisedText([&] { a.Delete(-1); }),
              "ScalingList:: can't delete what isn't there (index=-1 num=3)");
    EXPECT_THAT(Values(a), ::testing::ElementsAre(4, 5, 6)) << "a failed change leaves the list as it was";
    EXPECT_EQ(ui.captureReleases, 5);

    EXPECT_EQ(a.Replace(1, 50), 5);
    a.Swap(0, 2);
    EXPECT_THAT(Values(a), ::testing::ElementsAre(6, 50, 4));
}

TEST(ScalingList, DeleteMovesLaterElementsDown) {
    for (int bitwise : {0, 1}) {
        ScalingList<int> a;
        a.SetBitwiseCopy(bitwise);
        for (int v : {1, 2, 3, 4})
            a.Add(v);
        a.Delete(1);
        EXPECT_THAT(Values(a), ::testing::ElementsAre(1, 3, 4));
        a.Delete(2);
        EXPECT_THAT(Values(a), ::testing::ElementsAre(1, 3));
    }
    ScalingList<CString> one;
    one.Add("a");
    one.Delete(0);
    EXPECT_EQ(one.GetCount(), 0);
}

TEST(ScalingList, AssignmentCopiesIndependently) {
    ScalingList<CString> a, b;
    a.Add("one");
    a.Add("two");
    b.Add("old");
    b = a;
    a.Replace(0, "changed");
    EXPECT_THAT(Values(b), ::testing::ElementsAre(CString("one"), CString("two")));
    ScalingList<int> p, q;
    p.SetBitwiseCopy(1);
    q.Add(1);
    q.Add(2);
    p = q;
    EXPECT_THAT(Values(p), ::testing::ElementsAre(1, 2));
}

TEST(SortList, IntegersAreStableAscendingAndReversedOnTiesDescending) {
    ScalingList<int32_t> up;
    for (int v : {3, 1, 3, 2})
        up.Add(v);
    SortList(up, 1);
    EXPECT_THAT(Values(up), ::testing::ElementsAre(1, 2, 3, 3));

    // The tie order itself, seen through EasyArraySorter directly with the element positions.
    std::vector<int32_t> keys = {3, 1, 3, 2};
    ScalingList<EasyArraySorterElement<int32_t>> elements;
    for (int i = 0; i < 4; ++i)
        elements.Add({i, &keys[static_cast<size_t>(i)]});
    for (int ascending : {1, 0}) {
        EasyArraySorter<EasyArraySorterElement<int32_t>> sorter;
        sorter.SetCount(4);
        for (int i = 0; i < 4; ++i)
            sorter[i] = &elements[i];
        ScalingList<EasyArraySorterElement<int32_t>*> scratch;
        sorter.MergeSort(ascending, 0, 4, scratch);
        std::vector<int> order;
        for (int i = 0; i < 4; ++i)
            order.push_back(sorter[i]->index);
        if (ascending)
            EXPECT_THAT(order, ::testing::ElementsAre(1, 3, 0, 2)) << "the two 3s keep their first order";
        else
            EXPECT_THAT(order, ::testing::ElementsAre(2, 0, 3, 1)) << "the two 3s come out reversed";
    }

    ScalingList<int32_t> down;
    for (int v : {3, 1, 3, 2})
        down.Add(v);
    SortList(down, 0);
    EXPECT_THAT(Values(down), ::testing::ElementsAre(3, 3, 2, 1));

    ScalingList<int32_t> none;
    SortList(none, 1);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(SortList, LargeIntegerListMatchesStdStableSort) {
    ScalingList<int32_t> list;
    std::vector<int32_t> reference;
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        const int32_t v = static_cast<int32_t>((x >> 8) % 300) - 150;
        list.Add(v);
        reference.push_back(v);
    }
    SortList(list, 1);
    std::stable_sort(reference.begin(), reference.end());
    EXPECT_EQ(Values(list), reference);
}

TEST(SortList, TextsAreSortedAndDuplicatesRemoved) {
    ScalingList<CString> texts;
    for (const char* t : {"b", "a", "b"})
        texts.Add(t);
    SortList(texts, 1);
    EXPECT_THAT(Values(texts), ::testing::ElementsAre(CString("a"), CString("b")));

    ScalingList<CString> many;
    for (const char* t : {"pear", "apple", "fig", "apple", "pear", "kiwi", "fig"})
        many.Add(t);
    SortList(many, 0);
    EXPECT_THAT(Values(many),
                ::testing::ElementsAre(CString("pear"), CString("kiwi"), CString("fig"), CString("apple")));
}

// Entries that carry a key and a name: the comparison looks at the key only, so ties show in the names.
struct Entry {
    int key;
    const char* name;
};

class ByKey : public NonNullRefScalingList<Entry> {
public:
    int Compare(const Entry* a, const Entry* b) override { return a->key - b->key; }
};

std::string Names(ByKey& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += list[i] ? list[i]->name : "-";
    return out;
}

TEST(NonNullRefScalingList, MergeSortTakesTheRightHandEntryFirstOnATie) {
    Entry a{1, "a"}, b{1, "b"}, c{1, "c"}, d{0, "d"};
    ScalingList<Entry*> scratch;

    ByKey two;
    two.Add(&a);
    two.Add(&b);
    two.MergeSort(1, 0, 2, scratch);
    EXPECT_EQ(Names(two), "ab") << "two equal entries stay in place";

    // Runs [a] and [b c] (b and c stay in place); the merge takes the right run's head b before a.
    ByKey three;
    for (Entry* e : {&a, &b, &c})
        three.Add(e);
    ScalingList<Entry*> scratch3;
    three.MergeSort(1, 0, 3, scratch3);
    EXPECT_EQ(Names(three), "bca");

    ByKey mixed;
    for (Entry* e : {&a, &d, &b})
        mixed.Add(e);
    ScalingList<Entry*> scratch4;
    mixed.MergeSort(1, 0, 3, scratch4);
    EXPECT_EQ(Names(mixed), "dba");
}

TEST(NonNullRefScalingList, RemoveDuplicatesKeepsTheFirstOfEachRun) {
    Entry a1{1, "A"}, a2{1, "A"}, b{2, "B"}, a3{1, "a"};
    ByKey list;
    for (Entry* e : {&a1, &a2, &b, &a3})
        list.Add(e);
    list.RemoveDuplicates();
    EXPECT_EQ(Names(list), "ABa");
    EXPECT_EQ(list[0], &a1);
}

TEST(NonNullRefScalingList, SortRemovesNullsAndOrders) {
    Entry e3{3, "3"}, e1{1, "1"}, e2{2, "2"};
    ByKey list;
    list.Add(&e3);
    list.Add(nullptr);
    list.Add(&e1);
    list.Add(nullptr);
    list.Add(&e2);
    list.Sort(1);
    EXPECT_EQ(Names(list), "123");
    list.Sort(0);
    EXPECT_EQ(Names(list), "321");
}

TEST(NonNullRefScalingList, SetCountNullsTheSlotsAndCompareItemToVariantRaises) {
    Entry e{1, "e"};
    ByKey list;
    list.Add(&e);
    list.Add(&e);
    list.SetCount(1);
    list.SetCount(2);
    EXPECT_EQ(Names(list), "e-");
    RecordingUiHooks ui;
    EXPECT_EQ(RaisedText([&] { list.CompareItemToVariant(); }),
              "NonNullRefScalingList:: no default CompareItemToVariant defined in RefScalingList");
}

TEST(CObList, PositionsRunFromOne) {
    int x = 1, y = 2;
    CObList<int> list;
    EXPECT_EQ(list.GetHeadPosition(), 0);
    list.AddTail(&x);
    list.AddTail(&y);
    int pos = list.GetHeadPosition();
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(list.GetAt(pos), &x);
    pos = list.Next(pos);
    EXPECT_EQ(list.GetAt(pos), &y);
    EXPECT_EQ(list.Next(pos), 0);
}

} // namespace

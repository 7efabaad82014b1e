// The price-stream pools and the combined stream's borrowing of its sources.
#include "cdbio/Recycler.h"
#include "cdbio/DataStreams.h"

#include <gtest/gtest.h>

#include "Util/Assert.h"

#include "TempSuite.h"

namespace {

// The three pools as start-up makes them, removed again after each test.
class Pools : public testing::Test {
protected:
    // The Recycler pointers are static, shared by all objects of their class. New pools for each
    // test mean that the pooled counts checked below start from zero.
    void SetUp() override {
        suite_.StartSettings();
        TUncompressedDBFile::Recycler = new TRecycler<TUncompressedDBFile>("TUnCompressedDBFile::Recycler");
        TCompressedDBFile::Recycler = new TRecycler<TCompressedDBFile>("TCompressedDBFile::Recycler");
        TDBFile::Recycler = new TRecycler<TDBFile>("TDBFile::Recycler");
    }
    void TearDown() override {
        delete TUncompressedDBFile::Recycler;
        TUncompressedDBFile::Recycler = nullptr;
        delete TCompressedDBFile::Recycler;
        TCompressedDBFile::Recycler = nullptr;
        delete TDBFile::Recycler;
        TDBFile::Recycler = nullptr;
    }
    TempSuite suite_;
};

TEST_F(Pools, TakeGiveBackIsLastInFirstOut) {
    TRecycler<TCompressedDBFile>& pool = *TCompressedDBFile::Recycler;
    TCompressedDBFile* a = pool.Take();
    TCompressedDBFile* b = pool.Take();
    ASSERT_NE(a, b) << "an empty pool constructs a new object";
    // GiveBack clears the variable passed to it, so copies are kept to recognise the objects when
    // they come out again.
    TCompressedDBFile* givenA = a;
    TCompressedDBFile* givenB = b;
    pool.GiveBack(a);
    pool.GiveBack(b);
    EXPECT_EQ(a, nullptr) << "the caller's pointer is cleared";
    EXPECT_EQ(pool.PooledCount(), 2);
    EXPECT_EQ(pool.Take(), givenB);
    EXPECT_EQ(pool.Take(), givenA);
    EXPECT_EQ(pool.Counter()->Count(), 0) << "the busy counter is released after every change";
    // Both objects have been taken out again, so the pool no longer holds them and the test has to
    // delete them.
    delete givenA;
    delete givenB;
}

TEST_F(Pools, GivingBackNullChangesNothing) {
    // GiveBack clears its argument and so needs a variable, not a literal null. The count must
    // stay at 0, or a later Take could hand out the null pointer.
    TCompressedDBFile* none = nullptr;
    TCompressedDBFile::Recycler->GiveBack(none);
    EXPECT_EQ(TCompressedDBFile::Recycler->PooledCount(), 0);
}

TEST_F(Pools, CombinedStreamBorrowsAndReturnsItsSources) {
    TDBFile* stream = TDBFile::Recycler->Take();
    stream->Reset();
    stream->SetMarket(MarketIdType(17, 0, 0));
    // Setting the market is what borrows the two sources. The pools are empty at this point, so
    // both are newly constructed.
    EXPECT_TRUE(stream->Compressed.Owns());
    EXPECT_TRUE(stream->Uncompressed.Owns());
    EXPECT_EQ(stream->Compressed->Id, MarketIdType(17, 0, 0));
    EXPECT_EQ(stream->Id, MarketIdType(17, 0, 0));
    EXPECT_FALSE(stream->Exists()) << "no price file and no partitioned database";

    // Kept as a plain pointer because Close gives up ownership. The object lives on in its pool,
    // so its Id can still be read afterwards and its address compared on the second borrowing.
    TCompressedDBFile* source = stream->Compressed.get();
    stream->Close();
    EXPECT_FALSE(stream->Compressed.Owns());
    EXPECT_FALSE(stream->Manifest.HasStorage());
    EXPECT_EQ(stream->Id.number, -1);
    EXPECT_EQ(TCompressedDBFile::Recycler->PooledCount(), 1);
    EXPECT_EQ(TUncompressedDBFile::Recycler->PooledCount(), 1);
    EXPECT_EQ(source->Id.number, -1) << "a source goes back reset";

    // A second market reuses the pooled sources.
    stream->SetMarket(MarketIdType(33, 0, 0));
    // The pool held just this one source, so the next Take has to return it.
    EXPECT_EQ(stream->Compressed.get(), source);
    TDBFile::Recycler->GiveBack(stream);
    // Destroying the pools deletes the pooled stream, which gives its sources back first.
}

TEST_F(Pools, ResetWithoutSourcesOnlyResetsTheBase) {
    // Never given a market, so it has borrowed nothing and Reset has no sources to give back. The
    // two fields are set to other values first, so that their return to -1 and 0 is visible.
    TDBFile stream;
    stream.Date = 20040105;
    stream.State = 2;
    stream.Reset();
    EXPECT_EQ(stream.Date, -1);
    EXPECT_EQ(stream.State, 0);
    EXPECT_FALSE(stream.Compressed.Owns());
}

TEST(MultiContractDataDay, ReserveGrowthRule) {
    MultiContractDataDay<SingleContractDataDayCore> day;
    // With false the day takes spare room, 17 records for 5 asked; with true it takes exactly the
    // 5.
    day.Reserve(5, false);
    EXPECT_EQ(day.capacity, 17);
    MultiContractDataDay<SingleContractDataDayCore> exact;
    exact.Reserve(5, true);
    EXPECT_EQ(exact.capacity, 5);
    // Set by hand so that the drop to 0 can be seen; Reserve empties the day even when no new
    // storage is needed.
    exact.count = 3;
    exact.Reserve(0, false);
    EXPECT_EQ(exact.count, 0);
    EXPECT_EQ(exact.capacity, 5) << "emptying a day keeps its records";
}

// A count set beyond the day's storage (callers set it to shorten a day) stops the program at the
// next operation that walks the records, where checks are on.
TEST(MultiContractDataDay, ACountBeyondTheStorageStopsTheProgramWhereChecksAreOn) {
    using Day = MultiContractDataDay<SingleContractDataDayFloatCore>;
    const struct {
        const char* name;
        void (*operation)(Day&);
    } cases[] = {
        {"FindContract", [](Day& d) { (void)d.FindContract(7, 0); }},
        {"FindOrAddContract", [](Day& d) { d.FindOrAddContract(7, 0); }},
        {"RemoveDroppedContracts", [](Day& d) { d.RemoveDroppedContracts(); }},
        {"Reserve", [](Day& d) { d.Reserve(40, false); }},
        {"copy", [](Day& d) { Day copy(d); }},
    };
    // Without the checks nothing stops the program on a bad count, so the death tests below cannot
    // run. The same operations are tried instead on a full day, with count and capacity both 2.
    if constexpr (!kova::kAssertionsOn) {
        // The checks are compiled out: the operations run only on a day within its storage.
        for (const auto& c : cases) {
            Day day;
            day.Reserve(2, true);
            day.count = 2;
            c.operation(day);
            EXPECT_LE(day.count, day.capacity) << c.name;
        }
        return;
    }
    // In this style gtest starts the test program anew for each death check, rather than
    // continuing in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        Day day;
        day.Reserve(2, true);
        // One more than the two records reserved, the smallest count that breaks the rule.
        day.count = 3;
        // The operation runs in a child process, so the stop does not end the test run. The
        // pattern names the broken invariant, so a crash for another reason does not pass.
        EXPECT_DEATH(c.operation(day), "invariant broken: .*CountWithinCapacity") << c.name;
    }
}

} // namespace

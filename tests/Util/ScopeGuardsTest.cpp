// The hourglass guard, the busy counters and the owning pointers.
#include "Util/ScopeGuards.h"

#include <gtest/gtest.h>

#include "RecordingUiHooks.h"
#include "Util/Errors.h"

namespace {

TEST(TWaitCursor, NestedGuardsKeepTheHourglassUntilTheOuterEnds) {
    // The recorder is declared ahead of the guards, so it outlives them and its depth can still be
    // read after both have ended.
    RecordingUiHooks ui;
    {
        TWaitCursor outer(0);
        EXPECT_EQ(ui.busyDepth, 1);
        {
            TWaitCursor inner(0);
            EXPECT_EQ(ui.busyDepth, 2);
        }
        EXPECT_EQ(ui.busyDepth, 1) << "the inner guard's end leaves the hourglass";
    }
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST(TWaitCursor, ReleaseThenDestructionRestoresOnceAndExceptionsRestoreToo) {
    RecordingUiHooks ui;
    {
        TWaitCursor guard;
        guard.Release();
        EXPECT_EQ(ui.busyDepth, 0);
        guard.Release();
        EXPECT_EQ(ui.busyDepth, 0);
    }
    EXPECT_EQ(ui.busyDepth, 0) << "destruction after Release restores nothing more";

    try {
        TWaitCursor guard;
        RaiseError("fails while busy");
    } catch (const EErrort&) {
    }
    EXPECT_EQ(ui.busyDepth, 0);
    // Two guards were built in this test, one in the first block and one in the try block. Each
    // pushed once, and the second Release pushed nothing.
    EXPECT_EQ(ui.busyPushes, 2);
}

TEST(TCustomSemaphore, CountsWithoutBlocking) {
    TCustomSemaphore pool("TDBFile pool");
    EXPECT_EQ(pool.Name().str(), "TDBFile pool");
    pool.Acquire();
    pool.Acquire();
    pool.Release();
    EXPECT_EQ(pool.Count(), 1);
    pool.Release();
    // Two acquires against three releases: 2 - 3 = -1.
    pool.Release();
    EXPECT_EQ(pool.Count(), -1) << "the count may go below 0";
    {
        TAutoAcquireCustomSemaphore hold(&pool);
        EXPECT_EQ(pool.Count(), 0);
    }
    EXPECT_EQ(pool.Count(), -1);
    { my_auto_ptr<TAutoAcquireCustomSemaphore> held(new TAutoAcquireCustomSemaphore(&pool)); }
    // The temporary hold took the count to 0 and gave it back. A pointer that did not delete its
    // object would leave 0 here.
    EXPECT_EQ(pool.Count(), -1);
}

// The counter belongs to the test, so it can be read after the object that raised it is gone.
struct Counted {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    virtual ~Counted() { ++*deaths_; }
    int* deaths_;
};
struct Derived : Counted {
    Derived(int* deaths, int* derivedDeaths) : Counted(deaths), derivedDeaths_(derivedDeaths) {}
    ~Derived() override { ++*derivedDeaths_; }
    int* derivedDeaths_;
};

TEST(my_auto_ptr, DeletesThroughTheVirtualDestructor) {
    int deaths = 0, derivedDeaths = 0;
    { my_auto_ptr<Counted> p(new Derived(&deaths, &derivedDeaths)); }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(derivedDeaths, 1);

    { my_auto_ptr<Counted> none(nullptr); } // a null guard deletes nothing

    my_auto_ptr<Counted> later;
    later = new Counted(&deaths);
    later.reset(new Counted(&deaths));
    // The assignment filled an empty pointer and deleted nothing. One death is from the Derived
    // above, the second from the object that reset replaced.
    EXPECT_EQ(deaths, 2) << "a replaced object is deleted";
    Counted* kept = later.release();
    later.reset();
    EXPECT_EQ(deaths, 2) << "a released object is not deleted";
    // After release the pointer owns nothing, so the test has to delete the object itself.
    delete kept;
}

TEST(my_auto_ar_ptr, OwnsAnArray) {
    my_auto_ar_ptr<char> buffer(new char[16]);
    buffer[0] = 'x';
    EXPECT_EQ(buffer.get()[0], 'x');
    my_auto_ar_ptr<char> none(nullptr);
    EXPECT_EQ(none.get(), nullptr);
}

} // namespace

// KOVA_ASSERT: a broken invariant stops the program where checks are on; elsewhere the condition is
// not even evaluated.
#include "Util/Assert.h"
#include "Util/ScalingList.h"

#include <gtest/gtest.h>

namespace {

TEST(KovaAssert, ChecksOnlyWhereSwitchedOn) {
    int evaluated = 0;
    auto holds = [&] { return ++evaluated > 0; };
    KOVA_ASSERT(holds());
    EXPECT_EQ(evaluated, kova::kAssertionsOn ? 1 : 0);
    if (kova::kAssertionsOn) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(KOVA_ASSERT(evaluated == 42), "invariant broken: evaluated == 42");
    }
}

} // namespace

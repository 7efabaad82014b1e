// The injectable clock: "today" can be pinned and is put back afterwards.
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, PinnedDateIsTodayAndIsRestored) {
    int32_t real = platform::TodayYmd();
    {
        platform::PinnedClock pin(2024, 1, 5);
        EXPECT_EQ(platform::TodayYmd(), 20240105);
        EXPECT_EQ(platform::LocalNow().hour, 12);
        EXPECT_EQ(platform::LocalNow().weekday, 5); // a Friday
        {
            platform::PinnedClock inner(1999, 12, 31, 23, 59, 59);
            EXPECT_EQ(platform::TodayYmd(), 19991231);
        }
        EXPECT_EQ(platform::TodayYmd(), 20240105);
    }
    int32_t after = platform::TodayYmd();
    EXPECT_TRUE(after == real || after == real + 1 || after > real); // the real day again
    EXPECT_GT(after, 20240105);
}

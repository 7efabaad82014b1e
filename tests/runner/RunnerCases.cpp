// Cases for the test of cmake/run-gtest-program.py: each passes unless KOVA_RUNNER_CASE names its
// misbehaviour (fail, skip, crash, exit, hang, param), so one program shows the runner every way a
// case can go wrong. Built a second time with KOVA_RUNNER_DISABLED_CASE, it holds a disabled case.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool Asked(const char* what) {
    const char* c = std::getenv("KOVA_RUNNER_CASE");
    return c && std::string(c) == what;
}

} // namespace

TEST(RunnerCases, Passes) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(RunnerCases, Fails) {
    EXPECT_FALSE(Asked("fail")) << "this case fails when asked to";
}

TEST(RunnerCases, Skips) {
    if (Asked("skip")) GTEST_SKIP() << "this case skips when asked to";
}

TEST(RunnerCases, Crashes) {
    if (Asked("crash")) std::abort();
}

TEST(RunnerCases, Exits) {
    if (Asked("exit")) std::exit(0); // the cases after this one do not run
}

TEST(RunnerCases, Hangs) {
    if (Asked("hang")) std::this_thread::sleep_for(std::chrono::minutes(10));
}

// GoogleTest's end line then follows this text on the same line.
TEST(RunnerCases, PrintsWithoutALineEnd) {
    std::fputs("text without a line end", stdout);
}

class RunnerParamCases : public testing::TestWithParam<int> {};

TEST_P(RunnerParamCases, FailsForOne) {
    EXPECT_FALSE(Asked("param") && GetParam() == 1);
}

INSTANTIATE_TEST_SUITE_P(Values, RunnerParamCases, testing::Values(0, 1));

#ifdef KOVA_RUNNER_DISABLED_CASE
TEST(RunnerCases, DISABLED_NeverRuns) {}
#endif

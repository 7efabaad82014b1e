// The end of a failed invariant check.
#include "Assert.h"

#include <cstdio>
#include <cstdlib>

namespace kova {

void AssertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace kova

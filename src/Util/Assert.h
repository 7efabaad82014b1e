#pragma once
// KOVA_ASSERT(condition): checks an invariant the code relies on (a count within its capacity, the
// inputs of a running computation unchanged). On in builds with KOVA_ASSERTIONS defined (the asan
// preset turns it on with the sanitizers), compiled out otherwise: the condition is then not even
// evaluated, so it must have no effect the program needs.
// A failed check is a bug of the program, not a user's error: it names the condition and its place
// on the standard error stream and aborts, so that the sanitizers' report and a core dump show where
// it broke, instead of going on with corrupted data.
#if defined(KOVA_ASSERTIONS)
#define KOVA_ASSERT(condition)                                                                               \
    ((condition) ? static_cast<void>(0) : ::kova::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define KOVA_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

namespace kova {
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);
// Whether KOVA_ASSERT checks in this build.
constexpr bool kAssertionsOn =
#if defined(KOVA_ASSERTIONS)
    true;
#else
    false;
#endif
} // namespace kova

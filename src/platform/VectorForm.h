#pragma once
// The forms a processor-specific fast path is written in: the plain form, which builds and runs on
// every processor (its small fixed-size loops are what compilers turn into NEON or SSE2 code), and
// the SSE2 form of builds for x86-64, where every processor has SSE2. A fast path takes the form it
// runs in, so that its tests run each form this build has and compare them; the program takes
// kFastestVectorForm. Both forms of a fast path give the same results, bit for bit.
namespace platform {

enum class VectorForm { Plain, Sse2 };

// The forms this build has: the plain one always, SSE2 where the compiler targets it.
#if defined(__SSE2__)
inline constexpr VectorForm kBuiltVectorForms[] = {VectorForm::Plain, VectorForm::Sse2};
#else
inline constexpr VectorForm kBuiltVectorForms[] = {VectorForm::Plain};
#endif

constexpr bool HasVectorForm(VectorForm form) {
    for (VectorForm built : kBuiltVectorForms)
        if (built == form) return true;
    return false;
}

// The form the program takes: SSE2 where the build has it. A build with KOVA_PLAIN_FAST_PATHS
// defined takes the plain form everywhere (a fast path asked for a form the build lacks runs the
// plain one as well), so that the program and all its tests can be run on the plain forms on x86.
#if defined(KOVA_PLAIN_FAST_PATHS)
inline constexpr VectorForm kFastestVectorForm = VectorForm::Plain;
#else
inline constexpr VectorForm kFastestVectorForm =
    HasVectorForm(VectorForm::Sse2) ? VectorForm::Sse2 : VectorForm::Plain;
#endif

// Whether a fast path asked for `form` runs its SSE2 code.
constexpr bool RunsSse2(VectorForm form) {
    return form == VectorForm::Sse2 && HasVectorForm(VectorForm::Sse2);
}

// The form's name, for test listings and benchmark labels.
constexpr const char* VectorFormName(VectorForm form) {
    return form == VectorForm::Sse2 ? "Sse2" : "Plain";
}

} // namespace platform

#pragma once

// Debug builds are Debug builds and any build configured with
// KESTRO_DEBUG_CHECKS (the sanitizer build that runs the tests is one). They
// stop at a broken promise between our own functions and keep the source
// place of a failure that bad input caused; release builds do neither.
#if !defined(NDEBUG) || defined(KESTRO_DEBUG_CHECKS)
inline constexpr bool kDebugBuild = true;
#else
inline constexpr bool kDebugBuild = false;
#endif

// A place in the source: what std::source_location holds, taken with the
// compilers' own builtins, which the toolchain's library (clang 14 with
// libstdc++ 12) does not yet wrap. As a default argument, Here() names the
// caller's place. Line 0 means no place.
struct SourcePlace {
    const char* fFile = "";
    unsigned fLine = 0;
    const char* fFunction = "";

    static constexpr SourcePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                      const char* function = __builtin_FUNCTION()) {
        return SourcePlace{file, line, function};
    }
};

// Reports a broken promise and aborts. Only debug builds call it.
[[noreturn]] void BrokenPromise(const char* condition, SourcePlace where);

// The condition of a caller bug: true when our own code broke a promise. A
// debug build stops there; a release build answers the condition so the
// caller can fail softly:
//   if (KESTRO_NEVER(index < 0 || index > fCount)) return nullptr;
// Bad bytes from a file are never checked this way; they fail as bad data.
inline bool NeverHappens(bool broken, const char* condition, SourcePlace where = SourcePlace::Here()) {
    if constexpr (kDebugBuild) {
        if (broken) BrokenPromise(condition, where);
    }
    return broken;
}

#define KESTRO_NEVER(condition) NeverHappens(static_cast<bool>(condition), #condition)

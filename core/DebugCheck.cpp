/*
 * Writes the failed condition and its source place to stderr, flushed before abort ends the
 * process.
 */
#include "core/DebugCheck.h"

#include <cstdio>
#include <cstdlib>

void BrokenPromise(const char* condition, SourcePlace where) {
    std::fprintf(stderr, "kestro: broken promise (%s) in %s at %s:%u\n", condition, where.fFunction, where.fFile,
                 where.fLine);
    std::fflush(stderr);
    std::abort();
}

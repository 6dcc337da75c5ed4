// The fuzz targets' invariant check: a broken one stops the run loudly, so that libFuzzer keeps
// the input that broke it as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// A test that needs a component the machine may lack (a sound server, a font): on a
// developer's machine it is skipped with the reason, but under CI (CI=true), where .ci/run
// installs every such component, its absence fails the test, so that a missing install step
// never passes unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

inline bool RunsUnderCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// In a test body or SetUp: returns from it when `present` is false.
#define KORVALE_REQUIRE_COMPONENT(present, what)                                                                       \
    do {                                                                                                               \
        if (!(present)) {                                                                                              \
            if (RunsUnderCi())                                                                                         \
                FAIL() << what << " (CI=true: .ci/run installs it, so its absence is a failure)";                      \
            else                                                                                                       \
                GTEST_SKIP() << what;                                                                                  \
        }                                                                                                              \
    } while (false)

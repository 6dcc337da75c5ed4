// The tests of a cross build run under a user-mode emulator (the arm64 build's under
// qemu-aarch64, KORVALE_TEST_EMULATOR). Where the emulator cannot give what a test checks, the
// test is skipped there with the reason, which the run's summary lists
// (scripts/report-skips.sh); on the build's own machine it always runs.
#pragma once

#include <gtest/gtest.h>

// qemu-user runs posix_spawn's child as a process of its own, not in the parent's memory, so
// the parent never learns that the program could not be executed: the spawn succeeds and the
// child exits with 127.
inline constexpr const char* PosixSpawnCannotFailUnderQemu =
    "posix_spawn cannot report a program that fails to execute (the child does not share the parent's memory)";

// In a test body: returns from it, skipped, when it runs under the emulator.
#ifdef KORVALE_TEST_EMULATOR
#define KORVALE_SKIP_UNDER_EMULATOR(reason) GTEST_SKIP() << "under " KORVALE_TEST_EMULATOR ": " << reason
#else
#define KORVALE_SKIP_UNDER_EMULATOR(reason)                                                                            \
    do {                                                                                                               \
    } while (false)
#endif

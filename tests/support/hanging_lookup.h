// A name whose lookup does not answer, as behind a resolver that has gone silent: the library
// hanging_lookup puts its own getaddrinfo in front of the system's, which takes every other name
// to the system's. Linked into a test program it serves that program's libraries (libmosquitto
// among them); preloaded (LD_PRELOAD) it serves a program the test runs, and says on that
// program's standard error when a lookup of the name has begun. A lookup of the name answers
// EAI_AGAIN after HangingLookupSeconds, far beyond any wait a test allows, so a program that
// waits for it still ends.
#pragma once

#include <chrono>

inline constexpr char HangingLookupHost[] = "lookup-never-answers.test";
inline constexpr char HangingLookupNotice[] = "hanging_lookup: the lookup of lookup-never-answers.test has begun\n";
inline constexpr int HangingLookupSeconds = 60;

// The lookups of HangingLookupHost begun in this process so far.
int HangingLookupsBegun();

// Waits until `count` lookups of the name have begun; false when `limit` passed first.
bool WaitForHangingLookups(int count, std::chrono::seconds limit = std::chrono::seconds(20));

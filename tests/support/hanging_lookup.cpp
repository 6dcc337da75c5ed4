#include "support/hanging_lookup.h"

#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <thread>
#include <unistd.h>

namespace {

struct Lookups {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
};

// Never destroyed: the process may end while a lookup hangs, and what the hanging thread has
// touched must not be destroyed under it.
Lookups& TheLookups()
{
    static Lookups* const lookups = new Lookups;
    return *lookups;
}

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

// The next getaddrinfo after this library's: a sanitizer's or the C library's.
Lookup SystemLookup() { return reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo")); }

// Sleeps rather than waits on a condition: glibc's exit would wait for the waiters of a
// condition variable it destroys.
int Hang()
{
    (void)!write(STDERR_FILENO, HangingLookupNotice, sizeof HangingLookupNotice - 1);
    Lookups& lookups = TheLookups();
    {
        const std::lock_guard lock(lookups.mutex);
        ++lookups.begun;
    }
    lookups.changed.notify_all();
    std::this_thread::sleep_for(std::chrono::seconds(HangingLookupSeconds));
    return EAI_AGAIN;
}

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node != nullptr && std::strcmp(node, HangingLookupHost) == 0)
        return Hang();
    static const Lookup system = SystemLookup();
    return system(node, service, hints, result);
}

int HangingLookupsBegun()
{
    Lookups& lookups = TheLookups();
    const std::lock_guard lock(lookups.mutex);
    return lookups.begun;
}

bool WaitForHangingLookups(int count, std::chrono::seconds limit)
{
    Lookups& lookups = TheLookups();
    std::unique_lock lock(lookups.mutex);
    return lookups.changed.wait_for(lock, limit, [&] { return lookups.begun >= count; });
}

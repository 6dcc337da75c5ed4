// Keeps one of the platform's replaceable services (clock, allocator, registry, wave input)
// installed for a scope, and brings back the default on leaving it.
#pragma once

namespace platform {

template <typename Service, void (*Install)(Service*)> class Installed {
public:
    explicit Installed(Service& service) : Installed(&service) {}
    // nullptr keeps the default.
    explicit Installed(Service* service) { Install(service); }
    ~Installed() { Install(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

} // namespace platform

// Installs a clock or a registry for one scope, and brings back the system's on leaving it.
#pragma once

#include "platform/clock.h"
#include "platform/registry.h"

class ClockScope {
public:
    explicit ClockScope(platform::Clock& clock) { platform::InstallClock(&clock); }
    ~ClockScope() { platform::InstallClock(nullptr); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
};

class RegistryScope {
public:
    explicit RegistryScope(platform::Registry& registry) { platform::InstallRegistry(&registry); }
    ~RegistryScope() { platform::InstallRegistry(nullptr); }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
};

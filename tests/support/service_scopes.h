// Installs a clock or a registry for one scope, and brings back the system's on leaving it.
#pragma once

#include "platform/core/clock.h"
#include "platform/core/installed.h"
#include "platform/registry/registry.h"

using ClockScope = platform::Installed<platform::Clock, platform::InstallClock>;
using RegistryScope = platform::Installed<platform::Registry, platform::InstallRegistry>;

// Installs a clock or a registry for one scope, and brings back the system's on leaving it.
#pragma once

#include "platform/clock.h"
#include "platform/installed.h"
#include "platform/registry.h"

using ClockScope = platform::Installed<platform::Clock, platform::InstallClock>;
using RegistryScope = platform::Installed<platform::Registry, platform::InstallRegistry>;

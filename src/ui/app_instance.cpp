#include "ui/app_instance.h"

namespace {

platform::InstanceHandle keptInstance = nullptr;

} // namespace

void KeepAppInstance(platform::InstanceHandle instance) { keptInstance = instance; }

platform::InstanceHandle AppInstance() { return keptInstance; }

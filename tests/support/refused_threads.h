// A system without a thread to give: while it is installed, every thread start fails.
#pragma once

#include "platform/core/sync.h"

class RefusingThreadStarter final : public platform::ThreadStarter {
public:
    std::unique_ptr<platform::RunningThread> start(platform::ThreadRoutine, void*) override { return nullptr; }
};

// From now on thread starts fail (true) or succeed again as the system allows (false).
inline void FailThreadStarts(bool fail)
{
    static RefusingThreadStarter refusing;
    platform::InstallThreadStarter(fail ? &refusing : nullptr);
}

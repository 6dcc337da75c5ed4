// The console on Linux: terminals, signals.
#include "platform/core/console.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace platform {

namespace {

// Set by the handler, read by every thread of a run (each receiver's loop): a lock-free atomic
// is both safe in a signal handler and free of a data race between threads.
std::atomic<bool> stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};
struct sigaction previousHangUp {};

extern "C" void OnStopSignal(int) { stopSignalled.store(true); }

} // namespace

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool WriteText(std::FILE* stream, std::string_view utf8)
{
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

void UseBinaryStandardStreams() {} // no stream translates line ends here

BatchScheduling::BatchScheduling()
{
#ifdef SCHED_BATCH
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(pthread_self(), &policy, &parameters) != 0 || policy != SCHED_OTHER)
        return; // a policy somebody chose on purpose stays
    if (pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters) == 0)
        previousPolicy_ = policy;
#endif
}

BatchScheduling::~BatchScheduling()
{
    if (previousPolicy_ < 0)
        return;
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), previousPolicy_, &parameters);
}

void TurnWriteSignalsIntoErrors()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

StopSignals::StopSignals()
{
    stopSignalled.store(false);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    sigaction(SIGHUP, &action, &previousHangUp);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    sigaction(SIGHUP, &previousHangUp, nullptr);
}

bool StopSignals::stopRequested() { return stopSignalled.load(); }

} // namespace platform

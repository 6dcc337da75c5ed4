#include "platform/audio/alsa/patient_pcm.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

constexpr std::chrono::milliseconds WaitSlice{100};
// The longest the close waits; then it goes on and the PCM closes whenever its plugin lets it.
constexpr std::chrono::milliseconds ClosePatience{500};

struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<int> result;
};

} // namespace

struct PatientPcm::Shared {
    std::mutex calling; // held by the thread that makes a call, so that calls never overlap
    snd_pcm_t* handle = nullptr;
    std::atomic<bool> givenUp{false}; // no call is made after one given up on but the close
};

namespace {

// Makes the call on a thread of its own once the calls before it have returned.
template <typename Shared>
std::shared_ptr<Outcome> Launch(const std::shared_ptr<Shared>& shared, const PatientPcm::Call& call)
{
    auto outcome = std::make_shared<Outcome>();
    const auto run = [shared, outcome, call] {
        std::lock_guard calling(shared->calling);
        const int result = call(shared->handle);
        std::lock_guard guard(outcome->mutex);
        outcome->result = result;
        outcome->done.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) { // no thread to be had: the call is made here
        run();
    }
    return outcome;
}

std::optional<int> Await(Outcome& outcome, const PatientPcm::KeepWaiting& keepWaiting)
{
    std::unique_lock guard(outcome.mutex);
    while (!outcome.done.wait_for(guard, WaitSlice, [&outcome] { return outcome.result.has_value(); }))
        if (!keepWaiting())
            break;
    return outcome.result;
}

} // namespace

PatientPcm::PatientPcm() : shared_(std::make_shared<Shared>()) {}

PatientPcm::~PatientPcm()
{
    if (!shared_)
        return; // moved from
    const auto deadline = std::chrono::steady_clock::now() + ClosePatience;
    const auto close = [](snd_pcm_t*& handle) {
        if (handle != nullptr)
            snd_pcm_close(handle);
        handle = nullptr;
        return 0;
    };
    Await(*Launch(shared_, close), [deadline] { return std::chrono::steady_clock::now() < deadline; });
}

std::optional<int> PatientPcm::make(const Call& call, const KeepWaiting& keepWaiting)
{
    if (shared_->givenUp)
        return std::nullopt;
    const std::optional<int> result = Await(*Launch(shared_, call), keepWaiting);
    if (!result)
        shared_->givenUp = true;
    return result;
}

snd_pcm_t* PatientPcm::handle() const { return shared_->handle; }

bool AlwaysWait() { return true; }

} // namespace platform

// A capture PCM whose calls that may wait on a sound server (open, hw_params with its prepare,
// drop, prepare, start, recover, close) are made on threads of their own, one at a time, and
// waited for only as long as the caller wants: ALSA's pulse plugin waits half a minute for each
// reply of a server that no longer answers, and a program asked to stop must not wait with it.
// A call given up on finishes whenever the plugin lets it; the PCM is then closed after it, and
// the caller makes no further call on the PCM. Calls that return at once (reads, polls) are
// made on the handle directly.
#pragma once

#include <alsa/asoundlib.h>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class PatientPcm {
public:
    // A call on the PCM; it may set the handle (an open). A negative error code on failure.
    using Call = std::function<int(snd_pcm_t*& handle)>;
    // Whether the caller still waits for a call in progress; asked every tenth of a second.
    using KeepWaiting = std::function<bool()>;

    PatientPcm();
    // Closes the PCM, waiting for that at most half a second; the rest of the close (and any
    // call still in progress before it) happens on a thread of its own.
    ~PatientPcm();
    PatientPcm(PatientPcm&&) noexcept = default;
    PatientPcm& operator=(PatientPcm&&) noexcept = default;

    // The call's result, or nothing when `keepWaiting` said no before it returned (a call after
    // one given up on is not made).
    std::optional<int> make(const Call& call, const KeepWaiting& keepWaiting);
    // nullptr until an open has set it.
    snd_pcm_t* handle() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// A KeepWaiting that always waits (as for a call the caller can stop in no other way).
bool AlwaysWait();

} // namespace platform

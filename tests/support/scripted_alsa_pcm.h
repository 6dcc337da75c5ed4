// A capture PCM made in-process with ALSA's ioplug interface: real ALSA on the application's
// side, a script on the device's side. It records 11025 Hz mono S16_LE as fast as it is read,
// each sample one more than the last (starting at 0, wrapping), and can report an overrun
// before a chosen period, fail every transfer from a chosen period on with an error code
// (-ENODEV: the device is gone), or bring no more audio from a chosen period on (a sound server
// gone quiet).
#pragma once

#include <alsa/asoundlib.h>
extern "C" { // this header of ALSA's declares its functions without C linkage for C++
#include <alsa/pcm_ioplug.h>
}

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

class ScriptedAlsaPcm {
public:
    struct Script {
        std::uint64_t overrunBefore = 0; // 1-based period; 0: never
        std::uint64_t failFrom = 0;      // 1-based period; 0: never
        int failWith = -ENODEV;
        std::uint64_t silentFrom = 0; // 1-based period; 0: never
    };

    explicit ScriptedAlsaPcm(Script script) : script_(script) {}

    // For AlsaPcm::openPcm: each call makes a new PCM (the device list probes, then capture opens).
    int open(snd_pcm_t** handle, int mode)
    {
        std::lock_guard guard(mutex_);
        auto plug = std::make_unique<Plug>();
        plug->owner = this;
        plug->io.version = SND_PCM_IOPLUG_VERSION;
        plug->io.name = "korvale scripted capture";
        plug->io.callback = &Callbacks;
        plug->io.private_data = plug.get();
        plug->io.poll_fd = plug->ready;
        plug->io.poll_events = POLLIN;
        int result = snd_pcm_ioplug_create(&plug->io, "korvale_scripted", SND_PCM_STREAM_CAPTURE, mode);
        if (result < 0)
            return result;
        static const unsigned accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
        static const unsigned formats[] = {SND_PCM_FORMAT_S16_LE};
        snd_pcm_ioplug_set_param_list(&plug->io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
        snd_pcm_ioplug_set_param_list(&plug->io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
        snd_pcm_ioplug_set_param_minmax(&plug->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 1);
        snd_pcm_ioplug_set_param_minmax(&plug->io, SND_PCM_IOPLUG_HW_RATE, 11025, 11025);
        snd_pcm_ioplug_set_param_minmax(&plug->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 512, 512);
        snd_pcm_ioplug_set_param_minmax(&plug->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
        *handle = plug->io.pcm;
        plugs_.push_back(std::move(plug));
        return 0;
    }

    std::uint64_t periodsRead() const { return periods_.load(); }

private:
    struct Plug {
        Plug() : ready(::eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC)) {}
        ~Plug() { ::close(ready); }
        snd_pcm_ioplug_t io{};
        ScriptedAlsaPcm* owner = nullptr;
        int ready; // always readable: data is there whenever asked for
    };

    static ScriptedAlsaPcm& Of(snd_pcm_ioplug_t* io) { return *static_cast<Plug*>(io->private_data)->owner; }

    static int Start(snd_pcm_ioplug_t*) { return 0; }
    static int Stop(snd_pcm_ioplug_t*) { return 0; }
    static int Close(snd_pcm_ioplug_t*) { return 0; }

    // Always one period ready beyond what has been read, until the scripted overrun.
    static snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
    {
        ScriptedAlsaPcm& self = Of(io);
        if (self.script_.overrunBefore != 0 && self.periods_.load() + 1 == self.script_.overrunBefore
            && !self.overrunDone_.exchange(true))
            return -EPIPE;
        if (self.script_.silentFrom != 0 && self.periods_.load() + 1 >= self.script_.silentFrom)
            return static_cast<snd_pcm_sframes_t>(io->appl_ptr);
        return static_cast<snd_pcm_sframes_t>(io->appl_ptr + io->period_size);
    }

    static snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                      snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
    {
        ScriptedAlsaPcm& self = Of(io);
        if (self.script_.failFrom != 0 && self.periods_.load() + 1 >= self.script_.failFrom)
            return self.script_.failWith;
        auto* out = reinterpret_cast<std::int16_t*>(static_cast<char*>(areas[0].addr) + areas[0].first / 8
                                                    + offset * areas[0].step / 8);
        for (snd_pcm_uframes_t i = 0; i < size; ++i)
            out[i] = static_cast<std::int16_t>(self.next_++);
        self.frames_ += size;
        self.periods_ = self.frames_ / 256;
        return static_cast<snd_pcm_sframes_t>(size);
    }

    static constexpr snd_pcm_ioplug_callback_t Callbacks = [] {
        snd_pcm_ioplug_callback_t c{};
        c.start = Start;
        c.stop = Stop;
        c.pointer = Pointer;
        c.transfer = Transfer;
        c.close = Close;
        return c;
    }();

    Script script_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Plug>> plugs_; // kept until the end: ALSA holds them while open
    std::uint16_t next_ = 0;
    std::uint64_t frames_ = 0;
    std::atomic<std::uint64_t> periods_{0};
    std::atomic<bool> overrunDone_{false};
};

#include "platform/audio/recording/sndfile_source.h"

#include "platform/audio/recording/recording_source.h"
#include "platform/core/crt.h"

#include <sndfile.h>

namespace platform {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

class SndfileSource final : public FrameSource {
public:
    SndfileSource(std::string path, SNDFILE* file, const SF_INFO& info)
        : path_(std::move(path)), file_(file), info_(info)
    {
    }
    const std::string& name() const override { return path_; }
    std::uint32_t channels() const override { return static_cast<std::uint32_t>(info_.channels); }
    std::uint32_t rate() const override { return static_cast<std::uint32_t>(info_.samplerate); }
    const std::string& error() const override { return error_; }

    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        const sf_count_t got = sf_readf_float(file_.get(), frames, maxFrames);
        if (got > 0)
            return got;
        if (sf_error(file_.get()) != SF_ERR_NO_ERROR) {
            error_ = InputMessage("Cannot read recording", path_, std::string(": ") + sf_strerror(file_.get()));
            return Failed;
        }
        return 0;
    }

private:
    std::string path_;
    std::unique_ptr<SNDFILE, SndfileCloser> file_;
    SF_INFO info_;
    std::string error_;
};

} // namespace

std::unique_ptr<FrameSource> OpenSndfileSource(const std::string& path, std::string& error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = InputMessage("Cannot open recording", path, std::string(": ") + sf_strerror(nullptr));
        return nullptr;
    }
    std::unique_ptr<SNDFILE, SndfileCloser> owner(file);
    if (info.frames <= 0) {
        error = InputMessage("Recording", path, " holds no audio");
        return nullptr;
    }
    if (info.channels < 1) {
        error = InputMessage("Recording", path, " has no channels");
        return nullptr;
    }
    if (info.samplerate < static_cast<int>(MinSourceRate) || info.samplerate > static_cast<int>(MaxSourceRate)) {
        error = InputMessage("Recording", path,
                             " has an unusable sample rate of " + FormatInt(info.samplerate)
                                 + " Hz (4000 to 768000 Hz can be decoded)");
        return nullptr;
    }
    return std::make_unique<SndfileSource>(path, owner.release(), info);
}

std::unique_ptr<RecordingSource> OpenRecordingFile(const std::string& path, const RecordingOptions& options,
                                                   std::string& error)
{
    return OpenCheckedSource(path, [path](std::string& e) { return OpenSndfileSource(path, e); }, options, error);
}

} // namespace platform

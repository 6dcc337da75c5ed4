#include "support/alsa_raw_file.h"

#include "platform/audio/recording/frame_source.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

std::unique_ptr<AlsaSource> AlsaRawFileSource(const std::string& path, InputEndListener* endListener,
                                              std::string& error)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = InputMessage("Cannot open", path, std::string(": ") + std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        error = InputMessage("Cannot play", path, " through ALSA: it is not a regular file");
        return nullptr;
    }
    if (path.find_first_of("\"\\\n") != std::string::npos) {
        error = InputMessage("Cannot play", path, " through ALSA: the name holds a quote, backslash or line end");
        return nullptr;
    }
    const std::string text = "pcm.korvale_raw_file { type file; slave.pcm { type null }; file \"/dev/null\"; infile \""
        + path + "\"; format \"raw\" }";
    AlsaConfig config = LoadAlsaConfig(text, error);
    if (!config)
        return nullptr;
    const auto frames = static_cast<std::uint64_t>(status.st_size) / 2;
    if (frames == 0) {
        error = InputMessage("Input", path, " holds no audio");
        return nullptr;
    }
    return std::make_unique<AlsaSource>(AlsaPcm{path, "korvale_raw_file", std::move(config), frames, endListener, {}});
}

} // namespace platform

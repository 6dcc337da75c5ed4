// A raw S16_LE mono file played as a capture device by ALSA's file plugin, so that the ALSA
// backend can be tested without a sound card; its input ends after the file's last frame.
#pragma once

#include "platform/audio/alsa/alsa_capture.h"

#include <memory>
#include <string>

namespace platform {

// nullptr with `error` set when the file cannot be played.
std::unique_ptr<AlsaSource> AlsaRawFileSource(const std::string& path, InputEndListener* endListener,
                                              std::string& error);

} // namespace platform

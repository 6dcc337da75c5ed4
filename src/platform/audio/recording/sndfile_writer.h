// The libsndfile writer behind CreateSoundFile on Linux, on whatever file
// libsndfile is opened on: a path, standard output, or a virtual file (through
// which a test reaches past the size a WAV header can count without writing
// gigabytes to a disk).
#pragma once

#include "platform/audio/recording/sound_file_writer.h"

#include <sndfile.h>

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Opens libsndfile for writing with the format, rate and channels `info` holds;
// nullptr when it cannot.
using SndfileOpener = std::function<SNDFILE*(SF_INFO& info)>;

// The writer of `target`'s format, rate and channels on what `open` opens;
// `target.path` names it in messages. nullptr with `error` set when the format
// is unknown, libsndfile cannot write it at that rate, or the open fails.
std::unique_ptr<SoundFileWriter> CreateSndfileWriter(const SoundFileTarget& target, const SndfileOpener& open,
                                                     std::string& error);

} // namespace platform

// korvale-decode's run: the receive chain of the desktop application — wave-input backend,
// capture ring, worker, analyser and detector, posted keys, telemetry decoder, event log —
// with a loop on the console in place of the window.
#pragma once

#include "cli/options/decode_options.h"

#include <cstdio>

namespace cli {

// Decodes each input until it ends (or SIGINT/SIGTERM), one after another or options.jobs at
// once, each by a receiver of its own (receiver.h); the exit status.
int RunDecode(const DecodeOptions& options, std::FILE* out, std::FILE* errors);

// Lists the system's capture devices that can record 11025 Hz mono 16-bit, each as
// "N: NAME" with the number that wavein:N takes (NAME is "DESCRIPTION (ALSA's name)" on Linux),
// followed, where the system says, by an indented line of what it can record ("   records 1 to 2
// channels, 8000 to 48000 Hz"); the exit status.
int ListCaptureDevices(std::FILE* out, std::FILE* errors);

} // namespace cli

// Refusing an output that would be written over one of a run's own inputs (a recording, a log
// being read, the log of the run), however its path is spelled: checked before anything is
// opened for writing, so that the input is never touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct GuardedFile {
    std::string what; // as a message names it: "the input recording", "the log"
    std::string path; // "-": the file standard input was redirected from, if any
};

// The usage error when `path` names the same file as one of `inputs`; empty when it names
// none. `what` names the output as the message should ("the spectrum file").
std::string OverwriteError(std::string_view what, const std::string& path, const std::vector<GuardedFile>& inputs);

} // namespace cli

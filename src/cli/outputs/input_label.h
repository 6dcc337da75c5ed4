// Where a run decodes several inputs, each line it prints for one of them — a frame, a key, an
// event of the watch — says which: the text line after "LABEL: ", the JSON object with an
// "input" member first. The label is the input as it was given (its path); a line of a run of
// one input carries none and stays as it always was.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// `line` (as frame_output.h and event_output.h format it) with `label` on it; unchanged when
// the label is empty.
std::string LabelledLine(std::string line, std::string_view label, bool json);

} // namespace cli

// Where a run decodes several inputs, or a station has a label, each line it prints for one of
// them — a frame, a key, an event of the watch — says which: the text line after "LABEL: ", the
// JSON object with an "input" member (the input as it was given, its path) or a "station"
// member (the station's label) first. A line of a run of one unnamed input carries none and
// stays as it always was.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// What a line's label names.
enum class LabelOf { Input, Station };

// `line` (as frame_output.h and event_output.h format it) with `label` on it; unchanged when
// the label is empty.
std::string LabelledLine(std::string line, std::string_view label, LabelOf of, bool json);

} // namespace cli

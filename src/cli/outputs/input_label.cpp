#include "cli/outputs/input_label.h"

#include "cli/outputs/frame_output.h"

namespace cli {

std::string LabelledLine(std::string line, std::string_view label, LabelOf of, bool json)
{
    if (label.empty())
        return line;
    if (json) // every object starts with "{" and holds at least its "type"
        return std::string(of == LabelOf::Input ? "{\"input\":" : "{\"station\":") + JsonString(label) + ","
            + line.substr(1);
    return std::string(label) + ": " + line;
}

} // namespace cli

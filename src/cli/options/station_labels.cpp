#include "cli/options/station_labels.h"

#include "cli/options/option_parser.h"

#include <algorithm>

namespace cli {

namespace {

constexpr std::size_t MaxLabelBytes = 32;

bool IsLabelCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::string StationLabelError(std::string_view label)
{
    if (label.empty())
        return "a station's label must not be empty";
    if (label.size() > MaxLabelBytes)
        return "the label " + Quoted(label) + " is longer than " + std::to_string(MaxLabelBytes) + " characters";
    if (!std::all_of(label.begin(), label.end(), IsLabelCharacter))
        return "the label " + Quoted(label)
            + " names a folder and an MQTT topic level: use only letters, digits, \"-\" and \"_\"";
    return {};
}

std::string TakeStationLabels(std::string_view list, std::vector<std::string>& labels)
{
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view label = list.substr(start, comma - start);
        if (std::string error = StationLabelError(label); !error.empty())
            return error;
        if (std::find(labels.begin(), labels.end(), label) != labels.end())
            return "the label " + Quoted(label) + " names two stations";
        labels.emplace_back(label);
        if (comma == list.size())
            return {};
        start = comma + 1;
    }
}

} // namespace cli

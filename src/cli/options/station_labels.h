// The names of a run's stations (--label NAME[,NAME…]): each becomes a folder of the log
// directory, a level of the MQTT topics and a word on every line, so a label is a short name of
// letters, digits, "-" and "_" only, and no two stations share one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Why `label` cannot name a station; empty when it can.
std::string StationLabelError(std::string_view label);

// The labels of a comma-separated list, appended to `labels`; the usage error (naming the
// label at fault) when one cannot name a station or repeats another, empty when all can.
std::string TakeStationLabels(std::string_view list, std::vector<std::string>& labels);

} // namespace cli

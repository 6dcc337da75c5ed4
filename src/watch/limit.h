// A limit says what is healthy for one parameter, named as the parameter table names it:
// "PA Temp<60" (healthy below 60), "RSSI>-110" (healthy above -110), "PA Power=4..6" (healthy
// from 4 to 6). A deadband after '~' ("PA Temp<60~2") clears an alarm only once the value is
// back inside by that much (below 58).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace watch {

enum class Healthy { Below, Above, Inside };

struct Limit {
    std::string parameter; // Windows-1252, as the table holds the name
    Healthy healthy = Healthy::Below;
    double low = 0.0;  // Above and Inside
    double high = 0.0; // Below and Inside
    double deadband = 0.0;
};

// The text after the name: "<60", ">-110", "=4..6", with "~2" where there is a deadband.
std::string LimitText(const Limit& limit);
// The same without the deadband, as an event shows the healthy range.
std::string HealthyText(const Limit& limit);

// A limit from its text (the name Windows-1252); nothing, with the reason, when it is not one.
std::optional<Limit> ParseLimit(std::string_view text, std::string& error);

// Whether a value is healthy, and whether it is back inside by the deadband.
bool IsHealthy(const Limit& limit, double value);
bool IsClearOfDeadband(const Limit& limit, double value);

// Every limit names one of the names (Windows-1252); else the error names the first that does
// not and lists the names there are.
bool NamesKnownParameters(const std::vector<Limit>& limits, const std::vector<std::string>& names, std::string& error);

} // namespace watch

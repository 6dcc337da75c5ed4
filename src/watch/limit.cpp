#include "watch/limit.h"

#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "platform/core/text_encoding.h"

namespace watch {
namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::optional<double> NumberIn(std::string_view text, const char* what, std::string& error)
{
    const std::optional<double> number = platform::ParseWholeNumber(Trimmed(text));
    if (!number)
        error = what + std::string(" ") + platform::QuotedBytes(Trimmed(text)) + " is not a number";
    return number;
}

// The bound after the sign: one number, or LOW..HIGH for a range.
bool ReadBound(Limit& limit, std::string_view bound, std::string& error)
{
    if (limit.healthy != Healthy::Inside) {
        const std::optional<double> number = NumberIn(bound, "the limit", error);
        if (number)
            (limit.healthy == Healthy::Below ? limit.high : limit.low) = *number;
        return number.has_value();
    }
    const std::size_t dots = bound.find("..");
    if (dots == std::string_view::npos) {
        error = "a range is LOW..HIGH, not " + platform::QuotedBytes(Trimmed(bound));
        return false;
    }
    const std::optional<double> low = NumberIn(bound.substr(0, dots), "the range's low end", error);
    const std::optional<double> high =
        low ? NumberIn(bound.substr(dots + 2), "the range's high end", error) : std::nullopt;
    if (!high)
        return false;
    if (!(*low < *high)) {
        error = "the range's low end " + platform::FormatShortest(*low) + " is not below its high end "
            + platform::FormatShortest(*high);
        return false;
    }
    limit.low = *low;
    limit.high = *high;
    return true;
}

bool ReadDeadband(Limit& limit, std::string_view text, std::string& error)
{
    const std::optional<double> deadband = NumberIn(text, "the deadband", error);
    if (!deadband)
        return false;
    if (*deadband < 0.0) {
        error = "the deadband " + platform::FormatShortest(*deadband) + " is below 0";
        return false;
    }
    if (limit.healthy == Healthy::Inside && limit.low + *deadband > limit.high - *deadband) {
        error = "the deadband " + platform::FormatShortest(*deadband) + " leaves nothing of the range to clear in";
        return false;
    }
    limit.deadband = *deadband;
    return true;
}

} // namespace

std::string HealthyText(const Limit& limit)
{
    switch (limit.healthy) {
    case Healthy::Below:
        return "<" + platform::FormatShortest(limit.high);
    case Healthy::Above:
        return ">" + platform::FormatShortest(limit.low);
    case Healthy::Inside:
        break;
    }
    return "=" + platform::FormatShortest(limit.low) + ".." + platform::FormatShortest(limit.high);
}

std::string LimitText(const Limit& limit)
{
    return HealthyText(limit) + (limit.deadband > 0.0 ? "~" + platform::FormatShortest(limit.deadband) : "");
}

std::optional<Limit> ParseLimit(std::string_view text, std::string& error)
{
    const std::size_t sign = text.find_last_of("<>=");
    if (sign == std::string_view::npos) {
        error = "a limit is NAME<NUMBER, NAME>NUMBER or NAME=LOW..HIGH, with ~DEADBAND after it if wanted";
        return std::nullopt;
    }
    Limit limit;
    limit.parameter = std::string(Trimmed(text.substr(0, sign)));
    if (limit.parameter.empty()) {
        error = "the limit names no parameter";
        return std::nullopt;
    }
    limit.healthy = text[sign] == '<' ? Healthy::Below : text[sign] == '>' ? Healthy::Above : Healthy::Inside;
    const std::string_view rest = text.substr(sign + 1);
    const std::size_t tilde = rest.find('~');
    if (!ReadBound(limit, rest.substr(0, tilde), error))
        return std::nullopt;
    if (tilde != std::string_view::npos && !ReadDeadband(limit, rest.substr(tilde + 1), error))
        return std::nullopt;
    return limit;
}

bool IsHealthy(const Limit& limit, double value)
{
    switch (limit.healthy) {
    case Healthy::Below:
        return value < limit.high;
    case Healthy::Above:
        return value > limit.low;
    case Healthy::Inside:
        break;
    }
    return value >= limit.low && value <= limit.high;
}

bool IsClearOfDeadband(const Limit& limit, double value)
{
    switch (limit.healthy) {
    case Healthy::Below:
        return value < limit.high - limit.deadband;
    case Healthy::Above:
        return value > limit.low + limit.deadband;
    case Healthy::Inside:
        break;
    }
    return value >= limit.low + limit.deadband && value <= limit.high - limit.deadband;
}

bool NamesKnownParameters(const std::vector<Limit>& limits, const std::vector<std::string>& names, std::string& error)
{
    for (const Limit& limit : limits) {
        bool known = false;
        for (const std::string& name : names)
            known = known || name == limit.parameter;
        if (known)
            continue;
        error = "no parameter is named \"" + platform::Windows1252ToUtf8(limit.parameter) + "\"; the parameters are";
        for (std::size_t i = 0; i < names.size(); ++i)
            error += (i > 0 ? ", \"" : " \"") + platform::Windows1252ToUtf8(names[i]) + "\"";
        return false;
    }
    return true;
}

} // namespace watch

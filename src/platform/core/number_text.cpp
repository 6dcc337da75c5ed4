#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

// The text as from_chars reads it, a plus sign dropped; nothing when no digit (or, for a
// decimal number, point) follows the sign, which from_chars would otherwise pass over.
std::optional<std::string_view> WithoutPlus(std::string_view text, bool pointMayLead)
{
    const bool hasSign = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::size_t lead = hasSign ? 1 : 0;
    if (lead >= text.size())
        return std::nullopt;
    const char first = text[lead];
    if (!(first >= '0' && first <= '9') && !(pointMayLead && first == '.'))
        return std::nullopt;
    if (text[0] == '+')
        text.remove_prefix(1);
    return text;
}

template <typename Number> std::optional<Number> ReadWhole(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ParseWholeNumber(std::string_view text)
{
    const auto digits = WithoutPlus(text, true);
    const auto value = digits ? ReadWhole<double>(*digits) : std::nullopt;
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseWholeInteger(std::string_view text, long long min, long long max)
{
    const auto digits = WithoutPlus(text, false);
    const auto value = digits ? ReadWhole<long long>(*digits) : std::nullopt;
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

} // namespace platform

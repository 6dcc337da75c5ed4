#include "cli/tone/value_encoding.h"

#include "cli/options/option_parser.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "platform/core/text_encoding.h"

#include <cmath>
#include <vector>

namespace cli {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

std::string Describe(std::int32_t index, const settings::TelemetryParameter& parameter)
{
    return "parameter " + platform::FormatInt(index + 1) + " (" + platform::Windows1252ToUtf8(parameter.name) + ")";
}

std::string CountError(std::size_t given, std::int32_t count)
{
    return "a frame carries exactly " + platform::FormatInt(count) + " value" + (count == 1 ? "" : "s")
        + " (NumParameters), but " + platform::FormatInt(static_cast<int>(given)) + " were given";
}

// The byte for one value, or -1 with `error` set.
std::int32_t EncodeValue(std::string_view text, std::int32_t index, const settings::TelemetryParameter& parameter,
                         std::string& error)
{
    const auto value = platform::ParseWholeNumber(text);
    if (!value) {
        error = "the value \"" + std::string(text) + "\" for " + Describe(index, parameter) + " is not a number";
        return -1;
    }
    if (parameter.multiplier == 0.0) {
        error = Describe(index, parameter) + " has the multiplier 0, so no byte gives the value " + std::string(text);
        return -1;
    }
    const double exact = (*value - parameter.offset) / parameter.multiplier;
    const double byte = std::round(exact);
    if (!(byte >= 0.0 && byte <= 255.0)) {
        error = "the value " + std::string(text) + " for " + Describe(index, parameter) + " needs the byte "
            + platform::FormatG(exact) + ", outside 0 to 255 (the bytes 0 to 255 give the values "
            + platform::FormatG(parameter.offset) + " to "
            + platform::FormatG(255.0 * parameter.multiplier + parameter.offset) + ")";
        return -1;
    }
    return static_cast<std::int32_t>(byte);
}

} // namespace

std::string FrameText(const std::int32_t* bytes, std::int32_t count)
{
    std::string text;
    for (std::int32_t i = 0; i < count; ++i) {
        text += HexDigits[bytes[i] & 15];
        text += HexDigits[(bytes[i] >> 4) & 15];
    }
    return text;
}

std::optional<std::string> EncodeValues(std::string_view values, const settings::TelemetryParameter* parameters,
                                        std::int32_t count, std::string& error)
{
    const std::vector<std::string_view> items = platform::SplitAtCommas(values);
    if (count < 1 || count > settings::MaxParameters || items.size() != static_cast<std::size_t>(count)) {
        error = CountError(items.size(), count);
        return std::nullopt;
    }
    std::int32_t bytes[settings::MaxParameters] = {};
    for (std::int32_t i = 0; i < count; ++i) {
        bytes[i] = EncodeValue(items[static_cast<std::size_t>(i)], i, parameters[i], error);
        if (bytes[i] < 0)
            return std::nullopt;
    }
    return FrameText(bytes, count);
}

bool EncodeValueLists(ToneCommand& command, const settings::TelemetryParameter* parameters, std::int32_t count,
                      std::string& error)
{
    for (const std::string& list : command.valueLists) {
        std::optional<std::string> frame = EncodeValues(list, parameters, count, error);
        if (!frame) {
            error = "--values " + Quoted(list) + ": " + error;
            return false;
        }
        command.frames.push_back(std::move(*frame));
    }
    return true;
}

} // namespace cli

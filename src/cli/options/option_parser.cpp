#include "cli/options/option_parser.h"

#include "platform/core/crt.h"

namespace cli {

namespace {

const OptionRow* FindLong(const std::vector<OptionRow>& table, std::string_view name)
{
    for (const OptionRow& row : table)
        if (!row.longName.empty() && row.longName == name)
            return &row;
    return nullptr;
}

const OptionRow* FindShort(const std::vector<OptionRow>& table, char name)
{
    for (const OptionRow& row : table)
        if (row.shortName != 0 && row.shortName == name)
            return &row;
    return nullptr;
}

std::string Apply(const OptionRow& row, std::string_view shownName, std::string_view value)
{
    std::string error = row.apply(value);
    return error.empty() ? error : "option " + std::string(shownName) + ": " + error;
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

OptionRow FlagOption(char shortName, std::string_view longName, bool& target)
{
    return {shortName, longName, false, [&target](std::string_view) {
                target = true;
                return std::string();
            }};
}

std::optional<std::vector<std::string>> ParseArguments(const std::vector<std::string_view>& arguments,
                                                       const std::vector<OptionRow>& table, std::string& error)
{
    std::vector<std::string> operands;
    error.clear();
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            operands.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument.substr(0, 2) == "--") {
            const std::string_view body = argument.substr(2);
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            const OptionRow* row = FindLong(table, name);
            if (row == nullptr) {
                error = "unknown option --" + std::string(name);
            } else if (!row->takesValue && equals != std::string_view::npos) {
                error = "option --" + std::string(name) + " takes no value";
            } else if (row->valueOptional && equals != std::string_view::npos && equals + 1 == body.size()) {
                error = "option --" + std::string(name) + " needs a value after \"=\", or none without it";
            } else if (row->valueOptional) {
                const std::string_view value =
                    equals == std::string_view::npos ? std::string_view() : body.substr(equals + 1);
                error = Apply(*row, argument.substr(0, 2 + name.size()), value);
            } else if (row->takesValue && equals == std::string_view::npos && i + 1 >= arguments.size()) {
                error = "option --" + std::string(name) + " needs a value";
            } else {
                const std::string_view value = !row->takesValue ? std::string_view()
                    : equals != std::string_view::npos          ? body.substr(equals + 1)
                                                                : arguments[++i];
                error = Apply(*row, argument.substr(0, 2 + name.size()), value);
            }
        } else {
            // A cluster of short flags, the last of which may take a value: -kv, -r22050, -r 22050.
            for (std::size_t c = 1; c < argument.size() && error.empty(); ++c) {
                const std::string shown = std::string("-") + argument[c];
                const OptionRow* row = FindShort(table, argument[c]);
                if (row == nullptr) {
                    error = "unknown option " + shown;
                } else if (!row->takesValue) {
                    error = Apply(*row, shown, {});
                } else if (row->valueOptional && c + 1 == argument.size()) {
                    const bool numberFollows = i + 1 < arguments.size() && IsDigits(arguments[i + 1]);
                    error = Apply(*row, shown, numberFollows ? arguments[++i] : std::string_view());
                } else if (c + 1 < argument.size()) {
                    error = Apply(*row, shown, argument.substr(c + 1));
                    break;
                } else if (i + 1 < arguments.size()) {
                    error = Apply(*row, shown, arguments[++i]);
                } else {
                    error = "option " + shown + " needs a value";
                }
            }
        }
    }
    if (!error.empty())
        return std::nullopt;
    return operands;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::function<std::string(std::string_view)> TextInto(std::string& target, const char* what)
{
    return [&target, what](std::string_view value) -> std::string {
        if (value.empty())
            return std::string(what) + " must not be empty";
        target = value;
        return {};
    };
}

std::function<std::string(std::string_view)> NumberInto(double& target, double min, double max, const char* what)
{
    return [&target, min, max, what](std::string_view value) -> std::string {
        const auto parsed = platform::ParseWholeNumber(value);
        if (!parsed || *parsed < min || *parsed > max)
            return std::string(what) + " must be a number from " + platform::FormatG(min) + " to "
                + platform::FormatG(max) + ", not " + Quoted(value);
        target = *parsed;
        return {};
    };
}

} // namespace cli

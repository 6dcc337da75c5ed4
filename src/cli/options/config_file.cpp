#include "cli/options/config_file.h"

#include "platform/core/line_reader.h"

#include <memory>

namespace cli {

namespace {

constexpr char Usage[] = R"(      --config FILE   take options from FILE, one per line as its long name without the
                      dashes ("log-dir = /var/lib/korvale", "no-log"), '#' comments; the
                      options after --config override the file's
)";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Applies each line of the file through the table; the usage error, empty when all were good.
std::string ApplyConfigFile(const std::string& path, const std::vector<OptionRow>& table)
{
    std::string error;
    const std::unique_ptr<platform::LineReader> reader = platform::LineReader::open(path, MaxConfigLineBytes, error);
    if (!reader)
        return "cannot read " + path + ": " + error;
    std::string line;
    for (std::size_t number = 1;; ++number) {
        const platform::LineReader::Outcome outcome = reader->next(line);
        if (outcome == platform::LineReader::Outcome::End)
            return {};
        if (outcome == platform::LineReader::Outcome::Failed)
            return "cannot read " + path + ": " + reader->error();
        const std::string at = path + ":" + std::to_string(number) + ": ";
        if (outcome == platform::LineReader::Outcome::TooLong)
            return at + "the line is longer than " + std::to_string(MaxConfigLineBytes) + " bytes";
        if (number > MaxConfigLines)
            return path + ": more than " + std::to_string(MaxConfigLines) + " lines";
        const std::optional<std::string> argument = ConfigLineArgument(line, error);
        if (!argument)
            return at + error;
        if (argument->empty())
            continue;
        const std::optional<std::vector<std::string>> operands = ParseArguments({*argument}, table, error);
        if (!operands)
            return at + error;
        if (outcome == platform::LineReader::Outcome::LastLine)
            return {};
    }
}

} // namespace

std::optional<std::string> ConfigLineArgument(std::string_view line, std::string& error)
{
    const std::string_view text = Trimmed(line.substr(0, line.find('#')));
    if (text.empty())
        return std::string();
    const std::size_t equals = text.find('=');
    const std::string_view name = Trimmed(text.substr(0, equals));
    if (name.empty() || name[0] == '-' || name.find_first_of(" \t") != std::string_view::npos) {
        error =
            Quoted(text) + " is not an option: give its long name without the dashes, then \"= VALUE\" if it takes one";
        return std::nullopt;
    }
    if (name == "config") {
        error = "a config file cannot name another";
        return std::nullopt;
    }
    if (equals == std::string_view::npos)
        return "--" + std::string(name);
    return "--" + std::string(name) + "=" + std::string(Trimmed(text.substr(equals + 1)));
}

OptionRow ConfigOption(const std::vector<OptionRow>& table)
{
    return {0, "config", true, [&table](std::string_view path) -> std::string {
                if (path.empty())
                    return "the config file name must not be empty";
                return ApplyConfigFile(std::string(path), table);
            }};
}

std::string ConfigUsage() { return Usage; }

} // namespace cli

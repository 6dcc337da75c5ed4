#include "cli/options/plot_options.h"

#include "cli/options/option_parser.h"
#include "platform/core/number_text.h"

#include <algorithm>
#include <cctype>

namespace cli {

const char PlotUsage[] = R"(Usage: korvale-plot [options] LOG|DIR...
Draws each parameter of KORVALE daily logs over time as a PNG or SVG chart, one panel per
parameter on a shared UTC time axis, and writes the frames as one CSV table.

  LOG|DIR             a daily log (KORVALEyyyymmdd.csv), or a directory of them; the Data
                      records of all are merged in time order
  -o, --output FILE   draw the chart into FILE; its extension picks the format: .png or .svg
      --csv FILE      write one table: a header line, then one row per frame with its UTC
                      time (ISO 8601), the frame and one column per parameter; "-" for
                      standard output
      --from TIME     only frames at or after TIME, a UTC time in ISO 8601 (2026-12-22,
                      2026-12-22T01:30, 2026-12-22T01:30:15Z); the time axis starts there
      --to TIME       only frames before TIME; the time axis ends there
      --gap SECONDS   break the line where no frame came for longer than this (default:
                      three times the median interval between the frames, at least 60;
                      0 joins every frame to the next)
      --rescale       scale the logged raw bytes with the present parameter table instead of
                      showing the logged values (after a recalibration)
      --size WxH      the chart's size in pixels (default 1200 wide, about 210 high per
                      parameter)
  -h, --help          show this help and exit
  -V, --version       show the version and exit

The parameters' names, units and number come from the stored parameter table, as the
receiver keeps it ($KORVALE_REGISTRY or ~/.config/korvale/registry).

Exit status: 0 on success, 1 when a log cannot be read, is not a KORVALE log or holds no
Data record in the chosen time, or an output cannot be written, 2 for a usage error.
)";

namespace {

constexpr int MinimumWidth = 320;
constexpr int MinimumHeight = 100;
constexpr int MaximumSide = 8192;
constexpr double MaximumGap = 864000.0; // ten days

std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

std::function<std::string(std::string_view)> TimeInto(std::optional<plot::UtcTime>& target)
{
    return [&target](std::string_view value) -> std::string {
        target = plot::ParseUtcArgument(value);
        if (!target)
            return "the time must be a UTC time in ISO 8601 (2026-12-22, 2026-12-22T01:30 or "
                   "2026-12-22T01:30:15Z), not "
                + Quoted(value);
        return {};
    };
}

// A number from min to max, as NumberInto takes it, into an optional target.
std::function<std::string(std::string_view)> OptionalNumberInto(std::optional<double>& target, double min, double max,
                                                                const char* what)
{
    return [&target, min, max, what](std::string_view value) -> std::string {
        double number = 0.0;
        std::string error = NumberInto(number, min, max, what)(value);
        if (error.empty())
            target = number;
        return error;
    };
}

std::function<std::string(std::string_view)> SizeInto(int& width, int& height)
{
    return [&width, &height](std::string_view value) -> std::string {
        const std::size_t x = value.find('x');
        const auto w = platform::ParseWholeInteger(value.substr(0, x), MinimumWidth, MaximumSide);
        const auto h = x == std::string_view::npos
            ? std::nullopt
            : platform::ParseWholeInteger(value.substr(x + 1), MinimumHeight, MaximumSide);
        if (!w || !h)
            return "the size must be WIDTHxHEIGHT in pixels, " + std::to_string(MinimumWidth) + " to "
                + std::to_string(MaximumSide) + " wide and " + std::to_string(MinimumHeight) + " to "
                + std::to_string(MaximumSide) + " high, not " + Quoted(value);
        width = static_cast<int>(*w);
        height = static_cast<int>(*h);
        return {};
    };
}

std::string FormatError(PlotOptions& o)
{
    const std::string lowered = Lowered(o.output);
    const auto endsWith = [&](std::string_view suffix) {
        return lowered.size() > suffix.size()
            && lowered.compare(lowered.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".png"))
        o.format = ChartFormat::Png;
    else if (endsWith(".svg"))
        o.format = ChartFormat::Svg;
    else
        return "the chart's extension picks its format, .png or .svg: " + Quoted(o.output) + " has neither";
    return {};
}

std::string CombinationError(PlotOptions& o)
{
    if (o.inputs.empty())
        return "no LOG or DIR given";
    if (std::any_of(o.inputs.begin(), o.inputs.end(), [](const std::string& input) { return input.empty(); }))
        return "a LOG or DIR must not be empty";
    if (o.output.empty() && o.csv.empty())
        return "nothing to write: give --output FILE, --csv FILE or both";
    if (o.from && o.to && *o.from >= *o.to)
        return "--from must be before --to";
    return o.output.empty() ? std::string() : FormatError(o);
}

} // namespace

std::optional<PlotOptions> ParsePlotOptions(const std::vector<std::string_view>& arguments, std::string& error)
{
    PlotOptions o;
    const std::vector<OptionRow> table = {
        {'o', "output", true, TextInto(o.output, "the chart's file name")},
        {0, "csv", true, TextInto(o.csv, "the table's file name")},
        {0, "from", true, TimeInto(o.from)},
        {0, "to", true, TimeInto(o.to)},
        {0, "gap", true, OptionalNumberInto(o.gapSeconds, 0.0, MaximumGap, "the gap in seconds")},
        FlagOption(0, "rescale", o.rescale),
        {0, "size", true, SizeInto(o.width, o.height)},
        FlagOption('h', "help", o.help),
        FlagOption('V', "version", o.version),
    };
    const std::optional<std::vector<std::string>> operands = ParseArguments(arguments, table, error);
    if (!operands)
        return std::nullopt;
    if (o.help || o.version)
        return o;
    o.inputs = *operands;
    if (error = CombinationError(o); !error.empty())
        return std::nullopt;
    return o;
}

} // namespace cli

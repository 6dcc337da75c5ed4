#include "cli/plotting/plot_run.h"

#include "cli/console/stored_parameters.h"
#include "cli/options/program_messages.h"
#include "cli/outputs/overwrite_check.h"
#include "context/decoder_context.h"
#include "platform/core/console.h"
#include "platform/core/crt.h"
#include "platform/core/system_error.h"
#include "platform/core/whole_file.h"
#include "plot/chart_drawing.h"
#include "plot/chart_request.h"
#include "plot/log_files.h"
#include "plot/tidy_csv.h"

#include <cerrno>
#include <cmath>

namespace cli {

namespace {

constexpr int ExitFailed = 1;

int Fail(std::FILE* errors, const std::string& message)
{
    platform::WriteText(errors, std::string(PlotProgram) + ": " + message + "\n");
    return ExitFailed;
}

// A reader that has gone away (a closed pipe) is no failure.
bool WriteStream(std::FILE* stream, std::string_view text, std::string& error)
{
    errno = 0;
    if (platform::WriteText(stream, text) && std::fflush(stream) == 0)
        return true;
    const int failure = errno != 0 ? errno : EIO;
    std::clearerr(stream);
    if (failure == EPIPE)
        return true;
    error = "cannot write to standard output: " + platform::SystemErrorText(failure);
    return false;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::FILE* out, std::string& error)
{
    if (path == "-")
        return WriteStream(out, bytes, error);
    if (platform::WriteWholeFile(path, bytes, error))
        return true;
    error = "cannot write " + path + ": " + error;
    return false;
}

std::string NoRecordsError(const PlotOptions& options, const std::vector<std::string>& paths)
{
    const std::string where =
        paths.size() == 1 ? paths.front() : platform::FormatInt(static_cast<int>(paths.size())) + " logs";
    return "no Data records in " + where + (options.from || options.to ? " in the chosen time" : "");
}

plot::ValueSource SourceOf(const PlotOptions& options)
{
    return options.rescale ? plot::ValueSource::Rescaled : plot::ValueSource::Logged;
}

std::string TooSmallError(std::size_t panels)
{
    const int count = static_cast<int>(panels);
    return "a chart of " + platform::FormatInt(count) + (count == 1 ? " parameter" : " parameters")
        + " needs a height of at least " + platform::FormatInt(plot::MinimumChartHeight(panels)) + " pixels";
}

plot::ChartOptions ChartOptionsOf(const PlotOptions& options)
{
    plot::ChartOptions chart;
    chart.width = options.width;
    chart.height = options.height;
    chart.from = options.from;
    chart.to = options.to;
    if (options.gapSeconds)
        chart.gap = std::chrono::milliseconds(std::llround(*options.gapSeconds * 1000.0));
    chart.source = SourceOf(options);
    return chart;
}

// The chart encoded in its format; empty when it could not be encoded.
std::string ChartImage(const PlotOptions& options, const plot::ChartRequest& request, const CanvasMaker& makeCanvas)
{
    const std::unique_ptr<platform::ImageCanvas> canvas = makeCanvas(options.format, request.width, request.height);
    plot::DrawChart(plot::LayOutChart(request, *canvas), *canvas);
    return canvas->encode();
}

// The usage error when the table or the chart would be written over one of the logs.
std::string OverwriteOfALog(const PlotOptions& options, const std::vector<std::string>& logs)
{
    std::vector<GuardedFile> inputs;
    for (const std::string& log : logs)
        inputs.push_back({"the log", log});
    for (const auto& [what, path] : {std::pair{"the table", options.csv}, std::pair{"the chart", options.output}})
        if (!path.empty() && path != "-")
            if (std::string error = OverwriteError(what, path, inputs); !error.empty())
                return error;
    return {};
}

} // namespace

int RunPlot(const PlotOptions& options, const CanvasMaker& makeCanvas, std::FILE* out, std::FILE* errors)
{
    const DecoderContext& context = LoadStoredParameters(PlotProgram, errors);
    const std::vector<plot::ParameterColumn> columns =
        plot::ParameterColumns(context.parameters, context.NumParameters);
    if (!options.output.empty() && options.height > 0 && options.height < plot::MinimumChartHeight(columns.size()))
        return ReportUsageError(PlotProgram, TooSmallError(columns.size()), errors);

    std::string error;
    const std::optional<std::vector<std::string>> logs = plot::FindLogs(options.inputs, error);
    if (!logs)
        return Fail(errors, error);
    if (error = OverwriteOfALog(options, *logs); !error.empty())
        return ReportUsageError(PlotProgram, error, errors);
    std::optional<std::vector<plot::DataRecord>> records = plot::LoadLogs(*logs, error);
    if (!records)
        return Fail(errors, error);
    plot::KeepBetween(*records, options.from, options.to);
    if (records->empty())
        return Fail(errors, NoRecordsError(options, *logs));

    if (!options.csv.empty()
        && !WriteOutput(options.csv, plot::TidyCsv(*records, columns, SourceOf(options)), out, error))
        return Fail(errors, error);
    if (options.output.empty())
        return 0;
    const plot::ChartRequest request = plot::BuildChartRequest(*records, columns, ChartOptionsOf(options));
    records.reset(); // the chart's series hold what it needs of them
    const std::string image = ChartImage(options, request, makeCanvas);
    if (image.empty())
        return Fail(errors, "cannot encode the chart for " + options.output);
    if (!WriteOutput(options.output, image, out, error))
        return Fail(errors, error);
    return 0;
}

} // namespace cli

// korvale-plot: daily logs in, a chart of every parameter over time and a tidy table out.
#include "cli/options/plot_options.h"
#include "cli/options/program_messages.h"
#include "cli/plotting/plot_run.h"
#include "platform/core/console.h"
#include "platform/core/program_arguments.h"
#include "platform/image/qt/gui_application.h"
#include "platform/image/qt/png_canvas.h"
#include "platform/image/svg_canvas.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors();
    const std::vector<std::string> given = platform::ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    std::string error;
    const std::optional<cli::PlotOptions> parsed = cli::ParsePlotOptions(arguments, error);
    if (!parsed)
        return cli::ReportUsageError(cli::PlotProgram, error);
    const cli::PlotOptions& options = *parsed;
    if (options.help) {
        platform::WriteText(stdout, cli::PlotUsage);
        return 0;
    }
    if (options.version) {
        platform::WriteText(stdout, cli::VersionLine(cli::PlotProgram) + "\n");
        return 0;
    }
    // Qt is started only for a PNG, whose text needs its fonts; it lives until the end.
    std::optional<platform::qt::GuiApplication> gui;
    const cli::CanvasMaker makeCanvas = [&](cli::ChartFormat format, int width,
                                            int height) -> std::unique_ptr<platform::ImageCanvas> {
        if (format == cli::ChartFormat::Svg)
            return std::make_unique<platform::SvgCanvas>(width, height);
        if (!gui)
            gui.emplace(cli::PlotProgram);
        return std::make_unique<platform::qt::PngCanvas>(width, height);
    };
    return cli::RunPlot(options, makeCanvas, stdout, stderr);
}

// korvale-plot: daily logs in, a chart of every parameter over time and a tidy table out.
#include "cli/options/plot_options.h"
#include "cli/options/program_messages.h"
#include "cli/plotting/plot_run.h"
#include "platform/core/console.h"
#include "platform/core/program_arguments.h"
#include "platform/image/svg_canvas.h"
#ifdef _WIN32
#include "platform/image/win32/gdiplus_session.h"
#include "platform/image/win32/png_canvas.h"
#else
#include "platform/image/qt/gui_application.h"
#include "platform/image/qt/png_canvas.h"
#endif

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What draws a PNG: GDI+ on Windows; on Linux Qt, whose text needs its GUI application for
// the fonts. Started only for a PNG, it lives until the end.
#ifdef _WIN32
using PngDrawing = platform::win32::GdiplusSession;
using PngCanvas = platform::win32::PngCanvas;
void StartPngDrawing(std::optional<PngDrawing>& drawing) { drawing.emplace(); }
#else
using PngDrawing = platform::qt::GuiApplication;
using PngCanvas = platform::qt::PngCanvas;
void StartPngDrawing(std::optional<PngDrawing>& drawing) { drawing.emplace(cli::PlotProgram); }
#endif

} // namespace

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors();
    platform::UseBinaryStandardStreams(); // the table's lines end in LF on standard output too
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
    std::optional<PngDrawing> drawing;
    const cli::CanvasMaker makeCanvas = [&](cli::ChartFormat format, int width,
                                            int height) -> std::unique_ptr<platform::ImageCanvas> {
        if (format == cli::ChartFormat::Svg)
            return std::make_unique<platform::SvgCanvas>(width, height);
        if (!drawing)
            StartPngDrawing(drawing);
        return std::make_unique<PngCanvas>(width, height);
    };
    return cli::RunPlot(options, makeCanvas, stdout, stderr);
}

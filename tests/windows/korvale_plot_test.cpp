// korvale-plot.exe as a user runs it on Windows, over the small daily log of
// tests/support/plot_log.h: a PNG read back with GDI+, the SVG and the tidy table that the Linux
// build writes for the same log (the files in tests/apps/plot_results, which its test compares
// against too), and its refusals.
#include "running_program.h"

#include "cli/console/stored_parameters.h"
#include "context/decoder_context.h"
#include "platform/core/utf8_path.h"
#include "platform/image/win32/gdiplus_session.h"
#include "platform/image/win32/png_canvas.h"
#include "plot/chart_drawing.h"
#include "plot/chart_request.h"
#include "plot/log_files.h"

#include "support/file_text.h"
#include "support/gdiplus_png_reader.h"
#include "support/plot_log.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace {

const std::string Plot = KORVALE_PLOT;
const std::string Results = KORVALE_PLOT_RESULTS;

constexpr platform::Rgb White{255, 255, 255};
constexpr platform::Rgb FrameGrey{150, 150, 150}; // the panels' frames, the axes' lines

// The programs read the parameter table from the system's registry: each test starts from a
// machine that has none, so the default table applies. The day's log is in a folder of the test's.
class WindowsPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE");
        std::filesystem::create_directory(logs);
        std::ofstream(logs + "\\" + PlotLogName, std::ios::binary) << PlotLog;
    }

    ScratchDirectory dir;
    const std::string logs = dir.file("logs");
};

// The chart the program draws for the log in `folder`, laid out as its PNG canvas measures texts.
plot::ChartLayout FixtureLayout(const std::string& folder, const platform::TextMetrics& metrics)
{
    const DecoderContext& context = cli::LoadStoredParameters("korvale-plot", stderr);
    std::string error;
    const std::optional<std::vector<std::string>> logs = plot::FindLogs({folder}, error);
    EXPECT_TRUE(logs) << error;
    if (!logs)
        return {};
    const std::optional<std::vector<plot::DataRecord>> records = plot::LoadLogs(*logs, error);
    EXPECT_TRUE(records && !records->empty()) << error;
    if (!records || records->empty())
        return {};
    const plot::ChartRequest request = plot::BuildChartRequest(
        *records, plot::ParameterColumns(context.parameters, context.NumParameters), plot::ChartOptions{});
    return plot::LayOutChart(request, metrics);
}

// Whether the colour is within `reach` pixels of the point. A line two pixels wide or a dot
// covers a pixel within two whole; a line one pixel wide on a pixel's centre covers that pixel,
// or under Wine, whose GDI+ rounds the lines' coordinates to whole pixels, its neighbour.
bool ColourNear(const DecodedImage& image, platform::PointF point, platform::Rgb colour, int reach = 2)
{
    const int px = static_cast<int>(std::floor(point.x));
    const int py = static_cast<int>(std::floor(point.y));
    for (int y = py - reach; y <= py + reach; ++y)
        for (int x = px - reach; x <= px + reach; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && image.at(x, y) == colour)
                return true;
    return false;
}

TEST_F(WindowsPlot, DrawsAPngWithEachSeriesWhereItsFramesAreOnWhiteInsideTheAxes)
{
    const std::string chart = dir.file("chart.png");
    const ProgramResult run = RunProgram(Plot, {"-o", chart, logs});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const DecodedImage image = DecodePngWithGdiplus(ReadFileText(chart));
    ASSERT_FALSE(image.empty()) << "a PNG that GDI+ decodes";
    EXPECT_EQ(image.width, plot::DefaultChartWidth());
    EXPECT_EQ(image.height, plot::DefaultChartHeight(3));

    const platform::win32::GdiplusSession gdiplus;
    const platform::win32::PngCanvas metrics(1, 1);
    const plot::ChartLayout layout = FixtureLayout(logs, metrics);
    ASSERT_EQ(layout.panels.size(), 3u);
    EXPECT_EQ(image.at(0, 0), White);
    EXPECT_EQ(image.at(image.width - 1, image.height - 1), White);
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
        SCOPED_TRACE("panel " + std::to_string(i));
        const plot::PanelLayout& panel = layout.panels[i];
        const platform::PointF axis{panel.frame.left, panel.frame.top + panel.frame.height / 2.0};
        EXPECT_TRUE(ColourNear(image, axis, FrameGrey, 1)) << "the value axis";
        EXPECT_EQ(image.at(static_cast<int>(axis.x) - 3, static_cast<int>(axis.y)), White) << "left of it";
        std::set<std::pair<double, double>> points; // a line's points may carry dots as well
        for (const platform::PointF dot : panel.dots)
            points.emplace(dot.x, dot.y);
        for (const std::vector<platform::PointF>& line : panel.lines)
            for (const platform::PointF point : line)
                points.emplace(point.x, point.y);
        EXPECT_EQ(points.size(), 6u) << "every frame";
        for (const auto& [x, y] : points)
            EXPECT_TRUE(ColourNear(image, {x, y}, plot::SeriesColour(i))) << x << "," << y;
    }
}

// The same files as the Linux build writes: SVG and table, to files and the table to standard
// output (LF line ends there too).
TEST_F(WindowsPlot, WritesTheSvgAndTheTableThatTheLinuxBuildWrites)
{
    const std::string svg = dir.file("chart.svg");
    const std::string table = dir.file("table.csv");
    const ProgramResult files = RunProgram(Plot, {"--size", "800x500", "-o", svg, "--csv", table, logs});
    ASSERT_EQ(files.exitCode, 0) << files.err;
    EXPECT_EQ(files.err, "");
    EXPECT_EQ(ReadFileText(svg), ReadFileText(Results + "/chart.svg"));
    EXPECT_EQ(ReadFileText(table), ReadFileText(Results + "/table.csv"));

    const ProgramResult out = RunProgram(Plot, {"--csv", "-", logs});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, ReadFileText(Results + "/table.csv"));
}

// Paths are taken as UTF-8 and opened as the system's UTF-16: logs in a folder named beyond the
// system's code page are found and read, and the chart is written beside them.
TEST_F(WindowsPlot, ReadsAndWritesInAFolderNamedBeyondTheSystemsCodePage)
{
    const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"\u6E29\u5EA6 \u00B0C"); // 温度 °C
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const auto& log : std::filesystem::directory_iterator(logs))
        std::filesystem::copy_file(log.path(), folder / log.path().filename());
    const std::string named = platform::Utf8FromPath(folder);
    const std::string svg = platform::Utf8FromPath(folder / std::filesystem::path(u8"\u56FE.svg")); // 图.svg

    const ProgramResult run = RunProgram(Plot, {"--size", "800x500", "-o", svg, "--csv", "-", named});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadFileText(Results + "/table.csv"));
    EXPECT_EQ(ReadFileText(platform::PathFromUtf8(svg)), ReadFileText(Results + "/chart.svg"));
}

TEST_F(WindowsPlot, RefusesAMissingLogFolderAndAnOutputItCannotWriteNamingThePath)
{
    const std::string missing = dir.file("no-such-logs");
    const std::string unwritable = dir.file("no-such-folder") + "\\chart.png";
    const struct {
        std::vector<std::string> arguments;
        std::string message; // the start of the error stream
    } cases[] = {
        {{"-o", dir.file("chart.png"), missing}, "korvale-plot: cannot read " + missing + ": "},
        {{"-o", unwritable, logs}, "korvale-plot: cannot write " + unwritable + ": "},
        {{"--csv", unwritable, logs}, "korvale-plot: cannot write " + unwritable + ": "},
    };
    for (const auto& c : cases) {
        const ProgramResult run = RunProgram(Plot, c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("chart.png")));
}

} // namespace

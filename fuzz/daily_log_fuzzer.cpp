// The input is the text of a daily log, read from a file as korvale-plot reads it (a line at
// a time, each up to its bound). Reading it must give its Data records or one error naming the
// file and the line; every record must be what a log can hold (a frame of up to five bytes that
// agree with the raw bytes); the tidy table must have a row for each; and the chart of the
// records, with logged and with rescaled values, must be laid out and drawn with every point
// finite and inside the image.
#include "fuzz_check.h"
#include "input_file.h"

#include "platform/image/svg_canvas.h"
#include "plot/chart_drawing.h"
#include "plot/chart_request.h"
#include "plot/log_files.h"
#include "plot/tidy_csv.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Checks every point it is given against the image, then draws it as SVG.
class CheckingCanvas final : public platform::ImageCanvas {
public:
    CheckingCanvas(int width, int height) : width_(width), height_(height), svg_(width, height) {}

    void fillRect(const platform::RectF& rect, platform::Rgb colour) override
    {
        check({rect.left, rect.top});
        check({rect.right(), rect.bottom()});
        svg_.fillRect(rect, colour);
    }
    void polyline(const std::vector<platform::PointF>& points, platform::Rgb colour, double width) override
    {
        Require(points.size() >= 2, "a line has two points or more");
        for (const platform::PointF& point : points)
            check(point);
        svg_.polyline(points, colour, width);
    }
    void dot(platform::PointF centre, double radius, platform::Rgb colour) override
    {
        check(centre);
        svg_.dot(centre, radius, colour);
    }
    void text(platform::PointF at, std::string_view utf8, const platform::TextStyle& style) override
    {
        check(at);
        svg_.text(at, utf8, style);
    }
    double textWidth(std::string_view utf8, const platform::TextStyle& style) const override
    {
        return svg_.textWidth(utf8, style);
    }
    void beginGroup(std::string_view kind) override { svg_.beginGroup(kind); }
    void endGroup() override { svg_.endGroup(); }
    std::string encode() override { return svg_.encode(); }

private:
    void check(platform::PointF point) const
    {
        Require(std::isfinite(point.x) && std::isfinite(point.y), "every point is finite");
        Require(point.x >= 0.0 && point.x <= width_ && point.y >= 0.0 && point.y <= height_,
                "every point lies inside the image");
    }

    double width_;
    double height_;
    platform::SvgCanvas svg_;
};

std::vector<plot::ParameterColumn> FiveColumns()
{
    settings::TelemetryParameter table[settings::MaxParameters];
    for (std::int32_t i = 0; i < settings::MaxParameters; ++i) {
        table[i].name[0] = static_cast<char>('A' + i);
        table[i].offset = -143.667 * i;
        table[i].multiplier = 0.392157 + i;
    }
    return plot::ParameterColumns(table, settings::MaxParameters);
}

void CheckRecord(const plot::DataRecord& record)
{
    Require(record.frame().size() == 2 * record.parameterCount() && record.parameterCount() <= plot::LoggedParameters,
            "a frame is up to five bytes of two digits");
    for (std::size_t i = 0; i < plot::LoggedParameters; ++i)
        Require(i < record.parameterCount() || record.bytes[i] == 0, "a byte beyond the frame is 0");
}

void CheckChart(const std::vector<plot::DataRecord>& records, const std::vector<plot::ParameterColumn>& columns,
                plot::ValueSource source)
{
    plot::ChartOptions options; // the gap found from the records
    options.source = source;
    const plot::ChartRequest request = plot::BuildChartRequest(records, columns, options);
    Require(request.from < request.to, "the time axis has a width");
    CheckingCanvas canvas(request.width, request.height);
    const plot::ChartLayout layout = plot::LayOutChart(request, canvas);
    Require(layout.panels.size() == columns.size(), "one panel per parameter");
    plot::DrawChart(layout, canvas);
    Require(!canvas.encode().empty(), "the chart is encoded");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile file("daily-log");
    const std::string& path = file.hold(data, size);
    std::string error;
    const std::optional<std::vector<plot::DataRecord>> loaded = plot::LoadLogs({path}, error);
    if (!loaded) {
        Require(error.rfind(path + " is not a KORVALE log (line 1: ", 0) == 0 || error.rfind(path + ": line ", 0) == 0,
                "an error names the log and the line");
        return 0;
    }
    const std::vector<plot::DataRecord>& records = *loaded;
    for (const plot::DataRecord& record : records)
        CheckRecord(record);
    if (records.empty())
        return 0;
    Require(std::is_sorted(records.begin(), records.end(),
                           [](const plot::DataRecord& a, const plot::DataRecord& b) { return a.time < b.time; }),
            "merged records are in time order");
    const std::vector<plot::ParameterColumn> columns = FiveColumns();
    for (const plot::ValueSource source : {plot::ValueSource::Logged, plot::ValueSource::Rescaled}) {
        const std::string table = plot::TidyCsv(records, columns, source);
        Require(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')) == records.size() + 1,
                "the table has a header and one row per record");
        CheckChart(records, columns, source);
    }
    return 0;
}

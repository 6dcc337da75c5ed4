// Runs the built korvale-plot program on small logs and reads back what it wrote.
#include "platform/image/svg_canvas.h"
#include "plot/chart_drawing.h"
#include "support/file_text.h"
#include "support/plot_log.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <QColor>
#include <QImage>
#include <QXmlStreamReader>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The bytes the fixture puts into its log file; tests later compare the file with it to show that
// a run left the log unchanged.
const std::string& Log = PlotLog;

// GoogleTest builds a new fixture object for each test, so a test starts with its own scratch
// directory, one day's log and no stored settings. A test usually prepares files or settings,
// calls run(), checks the exit code, then reads the output back through ReadSvg, QImage or
// ReadFileText.
class KorvalePlot : public testing::Test {
protected:
    KorvalePlot()
    {
        // The directory has to exist first, since std::ofstream creates files but not directories.
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a test can start the program.
        std::filesystem::create_directories(logs);
        std::ofstream(logs + "/" + PlotLogName, std::ios::binary) << Log;
    }

    // Points the program at this test's own settings directory, so what store() wrote earlier in
    // the same test takes effect and settings of the machine do not come from this variable. The
    // environment is taken by value, so adding to it leaves the caller's list alone.
    ProgramResult run(const std::vector<std::string>& arguments,
                      std::vector<std::pair<std::string, std::string>> environment = {})
    {
        environment.emplace_back("KORVALE_REGISTRY", registry);
        return RunProgram(KORVALE_PLOT, arguments, environment);
    }

    // A setting is a file named after it, holding its value with no line end. Storing the same
    // name again replaces the value, and it stays for all later runs of the test, so runs that
    // need the default settings must come first.
    void store(const std::string& setting, const std::string& value)
    {
        const std::filesystem::path key = registry + "/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE";
        std::filesystem::create_directories(key);
        std::ofstream(key / setting) << value;
    }

    // Binary mode keeps the text's \r\n as given. The path comes back so that a test can pass it
    // to run() and expect it in messages.
    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }

    // Must stay the first member: members are initialised in the order of declaration, and the two
    // below call dir.file() in their initialisers.
    ScratchDirectory dir;
    std::string registry = dir.file("registry");
    std::string logs = dir.file("logs");
};

// Matches a colour exactly, so the blended pixels at the edges of a smooth line do not count. The
// result is less than the area a line seems to cover, and tests compare it with a low bound or
// with zero.
int PixelsOfColour(const QImage& image, platform::Rgb colour)
{
    const QRgb wanted = qRgb(colour.red, colour.green, colour.blue);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == wanted;
    return count;
}

struct SvgLine {
    std::string stroke; // "#0072b2"
    // In document order. A series broken by a gap comes as several SvgLine entries, not as one
    // with a marker inside.
    std::vector<QPointF> points;
};

struct SvgText {
    QPointF at;
    double size = 0.0;
    bool bold = false;
    // Set by the presence of a transform attribute, whatever it says.
    bool upright = false; // turned by a rotate() transform
    std::string text;
};

// What one <g class="panel"> holds.
struct SvgPanel {
    std::vector<SvgLine> lines;
    // Circles, which stand for frames with no neighbour near enough to be joined to by a line.
    int dots = 0;
    std::vector<SvgText> texts;
};

struct SvgSummary {
    bool wellFormed = false;
    std::vector<SvgPanel> panels;
    // Texts from the whole document, those inside panels included, so titles outside a panel such
    // as the time axis's can be found here.
    std::vector<std::string> texts;
};

// Turns "10,20 30,40" into (10,20) and (30,40). Empty parts are skipped, so a doubled or trailing
// space adds no point. value() gives an empty view for a missing coordinate, which reads as 0
// instead of failing.
std::vector<QPointF> SvgPoints(QStringView list)
{
    std::vector<QPointF> points;
    for (const QStringView pair : list.split(u' ', Qt::SkipEmptyParts)) {
        const auto xy = pair.split(u',');
        points.emplace_back(xy.value(0).toDouble(), xy.value(1).toDouble());
    }
    return points;
}

SvgSummary ReadSvg(const std::string& path)
{
    const std::string text = ReadFileText(path);
    QXmlStreamReader xml(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    SvgSummary summary;
    // A plain flag, not a depth: the first </g> after a panel's start ends it. This relies on
    // panels holding no nested <g>, whose end would cut the rest of the panel off.
    bool inPanel = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"g")
            inPanel = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"g" && a.value("class") == u"panel") {
            summary.panels.emplace_back();
            inPanel = true;
        }
        if (inPanel && xml.name() == u"polyline")
            summary.panels.back().lines.push_back(
                {a.value("stroke").toString().toStdString(), SvgPoints(a.value("points"))});
        if (inPanel && xml.name() == u"circle")
            ++summary.panels.back().dots;
        if (xml.name() == u"text") {
            // Braced initialisers run from left to right, so the attributes are read before
            // readElementText() moves the reader on to </text>. A child element within the text
            // would make that call raise a reader error, which shows up in wellFormed.
            SvgText t{{a.value("x").toDouble(), a.value("y").toDouble()},
                      a.value("font-size").toDouble(),
                      a.value("font-weight") == u"bold",
                      a.hasAttribute("transform"),
                      xml.readElementText().toStdString()};
            summary.texts.push_back(t.text);
            if (inPanel)
                summary.panels.back().texts.push_back(t);
        }
    }
    // An XML error also makes atEnd() true and so ends the loop quietly; it has to be asked for
    // here. An empty file counts as malformed too.
    summary.wellFormed = !xml.hasError() && !text.empty();
    return summary;
}

// "#0072b2", as the SVG names a colour.
std::string SvgColour(platform::Rgb colour)
{
    // QColor::name() writes lower-case "#rrggbb", which matters because strokes are compared as
    // strings.
    return QColor(colour.red, colour.green, colour.blue).name().toStdString();
}

// The lines of a panel's values, drawn in its colour.
std::vector<SvgLine> ValueLines(const SvgPanel& panel, std::size_t index)
{
    // Compares strokes with the series colour of the given index, which leaves out the panel's
    // frame and other lines in different colours. The pieces keep their document order.
    std::vector<SvgLine> lines;
    for (const SvgLine& line : panel.lines)
        if (line.stroke == SvgColour(plot::SeriesColour(index)))
            lines.push_back(line);
    return lines;
}

// "KORVALE v1.1,20261222 00:10:07.000,UTC," for a moment `seconds` after 2026-12-22 00:00.
std::string RecordStart(int seconds)
{
    // For 87007 seconds, day is 1 and second is 607, which gives "20261223 00:10:07". The day is
    // simply added to 22 with no carry into the next month, so the argument must stay within
    // December, at most day 9.
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    const int day = seconds / 86400, second = seconds % 86400;
    return "KORVALE v1.1,202612" + two(22 + day) + " " + two(second / 3600) + ":" + two(second / 60 % 60) + ":"
        + two(second % 60) + ".000,UTC,";
}

// Two days of frames about every ten minutes (a few seconds late or early), a daily log for
// each with its Open, Start, Stop and Close, and none from 12:10 to 17:50 on the first day:
// a hole of six hours. 73 frames before it, 180 after.
void WriteTenMinuteLogs(const std::string& directory)
{
    std::filesystem::create_directories(directory);
    for (const int day : {0, 1}) {
        std::string log = RecordStart(day * 86400) + "Open   \r\n" + RecordStart(day * 86400) + "Start  \r\n";
        // Minutes count from the start of the first day, so the second day's are all past 1080 and
        // none is skipped. The first day gives 73 frames from 0 to 720 and 36 from 1080 to 1430;
        // the second adds 144, making 180 after the hole. The minute % 7 term shifts the seconds,
        // so neighbouring frames lie 596 or 603 seconds apart instead of exactly 600.
        for (int minute = day * 1440; minute < (day + 1) * 1440; minute += 10)
            if (minute <= 720 || minute >= 1080)
                log += RecordStart(minute * 60 + 1 + minute % 7) + "Data   ,0A1D96,160,209,105,  0,  0," + "2"
                    + std::to_string(minute % 10) + ".04,5.064,-102.5,0,0\r\n";
        // Stop and Close come at 23:59:58 and 23:59:59, after the day's last frame at about 23:50,
        // which keeps the records in time order.
        log += RecordStart(day * 86400 + 86398) + "Stop  \r\n" + RecordStart(day * 86400 + 86399) + "Close  \r\n";
        std::ofstream(directory + "/KORVALE202612" + std::to_string(22 + day) + ".csv", std::ios::binary) << log;
    }
}

struct Span {
    int top = 0;
    int bottom = 0; // the last row
};

// The rows of each panel's frame: the runs of the frames' grey down the leftmost column that
// has any (the frames' left edges; no text is so long a run).
std::vector<Span> PanelSpans(const QImage& image)
{
    // The same grey as "#969696", by which the SVG tests find a panel's frame.
    const QRgb frameGrey = qRgb(150, 150, 150);
    // Columns are tried from the left, and the first with a long enough run wins. With grey in
    // rows 20 to 119 and 140 to 239, the result is {20, 119} and {140, 239}, from top to bottom.
    for (int x = 0; x < image.width() / 2; ++x) {
        std::vector<Span> spans;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == frameGrey) {
                // A grey pixel right below the last run extends it; one after a break starts a new
                // run of one row.
                if (!spans.empty() && spans.back().bottom == y - 1)
                    spans.back().bottom = y;
                else
                    spans.push_back({y, y});
            }
        // Since bottom is inclusive, a run needs at least 51 rows to stay. This drops grey specks
        // from smoothed text, but a panel shorter than that would be dropped as well.
        std::erase_if(spans, [](const Span& span) { return span.bottom - span.top < 50; });
        if (!spans.empty())
            return spans;
    }
    // Callers assert the number of panels before they index the result, so an image without frames
    // fails there.
    return {};
}

TEST_F(KorvalePlot, DrawsAPngWithOnePanelColourPerParameter)
{
    const ProgramResult r = run({"-o", dir.file("chart.png"), logs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Nothing on standard error, so warnings printed during a successful run fail the test too.
    EXPECT_EQ(r.err, "");
    const QImage image(QString::fromStdString(dir.file("chart.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), plot::DefaultChartWidth());
    EXPECT_EQ(image.height(), plot::DefaultChartHeight(3));
    for (std::size_t panel = 0; panel < 3; ++panel)
        EXPECT_GT(PixelsOfColour(image, plot::SeriesColour(panel)), 50) << panel;
    // The fourth series colour must be absent, since the default settings have three parameters.
    EXPECT_EQ(PixelsOfColour(image, plot::SeriesColour(3)), 0);
}

TEST_F(KorvalePlot, DrawsAPngOfTheGivenSizeWithoutADisplay)
{
    // An emptied QT_QPA_PLATFORM and a DISPLAY that the test starts no server for mean that
    // drawing must work without either. The upper-case .PNG also checks that the extension's case
    // does not matter.
    const ProgramResult r = run({"--size", "800x500", "--output", dir.file("small.PNG"), logs},
                                {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":97"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage image(QString::fromStdString(dir.file("small.PNG")), "PNG");
    EXPECT_EQ(image.size(), QSize(800, 500));
}

TEST_F(KorvalePlot, DrawsAnSvgWithOnePanelPerParameterNamedFromTheTable)
{
    ASSERT_EQ(run({"-o", dir.file("chart.svg"), logs}).exitCode, 0);
    const SvgSummary three = ReadSvg(dir.file("chart.svg"));
    EXPECT_TRUE(three.wellFormed);
    EXPECT_EQ(three.panels.size(), 3u);
    // The literals are split after \xB0 because a hex escape takes in all hex digits that follow,
    // and the C of "C)" would be one of them.
    EXPECT_THAT(three.texts,
                testing::IsSupersetOf({"PA Temp (\xC2\xB0"
                                       "C)",
                                       "PA Power (W)", "RSSI (dBm)", "Time (UTC), 2026-12-22"}));

    // Parameter 4 gets a name and empty units, so its title is the bare "Door" without brackets.
    // Nothing is stored for parameter 5, which falls back to "Parameter 5 (Units 5)".
    store("NumParameters", "5");
    store("ParameterName4", "Door");
    store("ParameterUnits4", "");
    ASSERT_EQ(run({"-o", dir.file("five.svg"), logs}).exitCode, 0);
    const SvgSummary five = ReadSvg(dir.file("five.svg"));
    EXPECT_TRUE(five.wellFormed);
    EXPECT_EQ(five.panels.size(), 5u);
    EXPECT_THAT(five.texts, testing::Contains("Door"));
    EXPECT_THAT(five.texts, testing::Contains("Parameter 5 (Units 5)"));
}

// Telemetry every ten minutes draws as lines, broken where hours passed without a frame;
// --gap, when given, still decides.
TEST_F(KorvalePlot, TheDefaultGapFollowsTheFramesAndGapOverridesIt)
{
    const std::string days = dir.file("days");
    WriteTenMinuteLogs(days);
    // By default the six-hour hole splits the 253 frames into lines of 73 and 180 points. A gap of
    // 0 joins them all, across the hole too. A gap of 300 is below the spacing of the frames, so
    // none joins another and all 253 become dots.
    const struct {
        std::vector<std::string> gap;
        std::vector<std::size_t> pieces; // the points of each line, in order
        int dots;
    } cases[] = {
        {{}, {73, 180}, 0},
        {{"--gap", "0"}, {253}, 0},
        {{"--gap", "300"}, {}, 253},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.gap;
        arguments.insert(arguments.end(), {"-o", dir.file("days.svg"), days});
        const ProgramResult r = run(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const SvgSummary svg = ReadSvg(dir.file("days.svg"));
        ASSERT_EQ(svg.panels.size(), 3u);
        for (std::size_t i = 0; i < svg.panels.size(); ++i) {
            std::vector<std::size_t> pieces;
            for (const SvgLine& line : ValueLines(svg.panels[i], i))
                pieces.push_back(line.points.size());
            EXPECT_EQ(pieces, c.pieces) << testing::PrintToString(c.gap) << ", panel " << i;
            EXPECT_EQ(svg.panels[i].dots, c.dots) << testing::PrintToString(c.gap) << ", panel " << i;
        }
    }
}

// Short panels: each upright title stays inside its own panel, in whatever font Qt finds.
TEST_F(KorvalePlot, APngsAxisTitlesStayInsideTheirPanelsAtASmallSize)
{
    const ProgramResult r = run({"--size", "1000x400", "-o", dir.file("short.png"), logs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage image(QString::fromStdString(dir.file("short.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    const std::vector<Span> panels = PanelSpans(image);
    ASSERT_EQ(panels.size(), 3u);
    // Rows with title ink, counted per panel. An upright title runs down the image, so its length
    // shows as a number of rows.
    std::vector<int> inkRows(panels.size(), 0);
    std::vector<int> outside;
    // The titles' column: left of the value labels, which keep 14 px and more from them.
    constexpr int TitleColumns = 36;
    for (int y = 0; y < image.height(); ++y) {
        // Dark means a grey value below 128, so the frames' grey of 150 is not taken for ink.
        bool ink = false;
        for (int x = 0; x < TitleColumns; ++x)
            ink = ink || qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        const auto panel = std::find_if(panels.begin(), panels.end(),
                                        [y](const Span& span) { return span.top <= y && y <= span.bottom; });
        if (panel == panels.end())
            outside.push_back(y);
        else
            ++inkRows[static_cast<std::size_t>(panel - panels.begin())];
    }
    EXPECT_THAT(outside, testing::IsEmpty()) << "rows of title ink outside every panel";
    // A panel whose title is missing would have no ink rows and would pass the check for stray
    // ink, so a minimum is needed as well.
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_GT(inkRows[i], 20) << "panel " << i << " has its title";
}

// Whether `shown` is `title`, its name without the units, or the start of either cut with "…".
bool ShortenedFrom(const std::string& shown, const std::string& title)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    // Without " (" in the title, find() returns npos and the name is the whole title.
    const std::string name = title.substr(0, title.find(" ("));
    if (shown == title || shown == name)
        return true;
    // "PA Po…" passes for "PA Power (W)", because "PA Po" starts the name "PA Power". The size
    // check turns down a lone ellipsis, whose empty start would match any name. The ellipsis is
    // three bytes in UTF-8, and the sizes here are in bytes.
    return shown.size() > ellipsis.size() && shown.ends_with(ellipsis)
        && name.starts_with(shown.substr(0, shown.size() - ellipsis.size()));
}

// Short panels: each upright title, as wide as the SVG canvas measures it, lies inside its own
// panel, and is its parameter's title or as much of it as fits.
TEST_F(KorvalePlot, AnSvgsAxisTitlesFitTheirPanelsAtASmallSize)
{
    // In panel order. The first run checks the first three; the last two need the settings stored
    // further down.
    const std::vector<std::string> titles = {"PA Temp (\xC2\xB0"
                                             "C)",
                                             "PA Power (W)", "RSSI (dBm)",
                                             "Transmitter temperature (\xC2\xB0"
                                             "C)",
                                             "Parameter 5 (Units 5)"};
    // Used to measure text, never drawn on, so its size of 1 by 1 does not matter.
    const platform::SvgCanvas widths(1, 1);
    // An ASSERT that fails in here returns from the lambda alone, so the checks of the other sizes
    // still run. The trace names the size in the failure message.
    const auto check = [&](const std::string& size, std::size_t panels) {
        SCOPED_TRACE(size);
        ASSERT_EQ(run({"--size", size, "-o", dir.file("short.svg"), logs}).exitCode, 0);
        const SvgSummary svg = ReadSvg(dir.file("short.svg"));
        ASSERT_EQ(svg.panels.size(), panels);
        for (std::size_t i = 0; i < panels; ++i) {
            const SvgPanel& panel = svg.panels[i];
            // Five points, as a closed rectangle has, together with the grey pick out the frame
            // among the panel's lines.
            const auto frame = std::find_if(panel.lines.begin(), panel.lines.end(), [](const SvgLine& line) {
                return line.stroke == "#969696" && line.points.size() == 5;
            });
            ASSERT_NE(frame, panel.lines.end()) << "panel " << i << " has a frame";
            // SVG y grows downwards, so the smallest y is the frame's top and the largest its
            // bottom.
            const auto [top, bottom] = std::minmax_element(frame->points.begin(), frame->points.end(),
                                                           [](QPointF a, QPointF b) { return a.y() < b.y(); });
            std::vector<SvgText> upright;
            std::copy_if(panel.texts.begin(), panel.texts.end(), std::back_inserter(upright),
                         [](const SvgText& text) { return text.upright; });
            ASSERT_EQ(upright.size(), 1u) << "panel " << i;
            const SvgText& title = upright.front();
            // The title is anchored at its middle and turned upright, so its width runs along y:
            // one 80 wide at y 100 covers 60 to 140, and both ends must lie within the frame.
            const double half =
                widths.textWidth(title.text, {title.size, {}, platform::TextAnchor::Middle, title.bold, true}) / 2.0;
            EXPECT_GE(title.at.y() - half, top->y()) << title.text;
            EXPECT_LE(title.at.y() + half, bottom->y()) << title.text;
            EXPECT_TRUE(ShortenedFrom(title.text, titles[i])) << title.text;
        }
    };
    check("1000x400", 3);
    // Comes after the check with three panels, as stored settings stay in force for the runs that
    // follow.
    store("NumParameters", "5");
    store("ParameterName4", "Transmitter temperature");
    // Stored as the single byte B0, while the expected title has the degree sign as the UTF-8 pair
    // C2 B0, so the program has to convert the setting's text.
    store("ParameterUnits4",
          "\xB0"
          "C");
    check("1000x530", 5);
    check("1200x1500", 5);
}

// "KORVALE v1.1,20260702 12:00:00.000,UTC," for a moment of 2026.
std::string RecordStartAt(std::chrono::sys_seconds moment)
{
    const auto two = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    // Flooring to whole days splits the moment into a calendar date and the time since that day's
    // midnight, so months carry over correctly, unlike in RecordStart().
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{moment - day};
    return "KORVALE v1.1," + std::to_string(static_cast<int>(date.year())) + two(unsigned(date.month()))
        + two(unsigned(date.day())) + " " + two(static_cast<unsigned>(clock.hours().count())) + ":"
        + two(static_cast<unsigned>(clock.minutes().count())) + ":"
        + two(static_cast<unsigned>(clock.seconds().count())) + ".000,UTC,";
}

// A daily log for every day of 2026 with a frame every ten minutes, PA Temp between 20 and 30
// but for one frame of 100 at noon on 2 July, and no frame on 8 October; the frames written.
int WriteYearOfLogs(const std::string& directory)
{
    using namespace std::chrono;
    std::filesystem::create_directories(directory);
    const sys_days newYear = year{2026} / 1 / 1;
    const sys_seconds spike = sys_days{year{2026} / 7 / 2} + hours{12};
    const sys_days silentDay = year{2026} / 10 / 8;
    int frames = 0;
    // 2026 is no leap year, so 365 days end with 31 December. The silent day still gets its file,
    // with Open and Close but no Data. The other 364 days have 144 frames each, 52416 in all.
    for (sys_days day = newYear; day < newYear + days{365}; day += days{1}) {
        std::string log = RecordStartAt(day) + "Open   \r\n";
        for (sys_seconds t = day; t < day + days{1}; t += minutes{10})
            if (day != silentDay) {
                // Ordinary values run from 20.04 to 29.04 with the last digit of the frame count,
                // so the 100 is the one value that can set the top of the scale.
                const std::string temp = t == spike ? "100" : "2" + std::to_string(frames % 10) + ".04";
                log += RecordStartAt(t) + "Data   ,0A1D96,160,209,105,  0,  0," + temp + ",5.064,-102.5,0,0\r\n";
                ++frames;
            }
        log += RecordStartAt(day + hours{23} + minutes{59}) + "Close  \r\n";
        // "KORVALE v1.1," is 13 characters long, and the 8 after it are the date, as in 20260702.
        const std::string date = RecordStartAt(day).substr(13, 8);
        std::ofstream(directory + "/KORVALE" + date + ".csv", std::ios::binary) << log;
    }
    return frames;
}

// A year of frames: each panel is drawn by its pixel columns, so the SVG stays small, yet the
// one frame of 100 still reaches the top of PA Temp's scale in the SVG and in the PNG, the
// silent day still breaks every line, and the table still has every frame.
TEST_F(KorvalePlot, AYearOfFramesKeepsItsSpikeAndGapInFewPoints)
{
    const std::string year = dir.file("year");
    const int frames = WriteYearOfLogs(year);
    const ProgramResult r = run({"--csv", dir.file("year.csv"), "-o", dir.file("year.svg"), year});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string table = ReadFileText(dir.file("year.csv"));
    // One line per frame plus the header. Thinning out points for the chart must not reach the
    // table.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), frames + 1);

    const SvgSummary svg = ReadSvg(dir.file("year.svg"));
    ASSERT_EQ(svg.panels.size(), 3u);
    double frameTop = 0.0, frameWidth = 0.0;
    for (const SvgLine& line : svg.panels[0].lines)
        if (line.stroke == "#969696" && line.points.size() == 5) { // the panel's frame, from its top left
            frameTop = line.points[0].y();
            frameWidth = line.points[1].x() - line.points[0].x();
        }
    // Also fails when no frame was found, since the width then stays 0.
    ASSERT_GT(frameWidth, 1000.0);
    for (std::size_t i = 0; i < svg.panels.size(); ++i) {
        const std::vector<SvgLine> lines = ValueLines(svg.panels[i], i);
        // The silent day is the one break, so a series makes two lines, the first ending to the
        // left of where the second starts.
        ASSERT_EQ(lines.size(), 2u) << "panel " << i;
        EXPECT_LT(lines[0].points.back().x(), lines[1].points.front().x());
        std::size_t points = 0;
        for (const SvgLine& line : lines)
            points += line.points.size();
        // At most four points per pixel column, with two columns to spare. A frame 1000 wide
        // allows 4008 points, far fewer than the 52416 frames, so drawing them one by one would
        // fail.
        EXPECT_LE(static_cast<double>(points), 4.0 * (frameWidth + 2.0)) << "panel " << i;
    }
    // The highest point has the smallest y. Starting from a huge value makes the comparison below
    // fail if there are no points.
    double highest = 1e9;
    for (const SvgLine& line : ValueLines(svg.panels[0], 0))
        for (const QPointF& point : line.points)
            highest = std::min(highest, point.y());
    EXPECT_NEAR(highest, frameTop + 8.0, 0.01); // 100, at the top of the scale

    ASSERT_EQ(run({"-o", dir.file("year.png"), year}).exitCode, 0);
    const QImage image(QString::fromStdString(dir.file("year.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    const std::vector<Span> panels = PanelSpans(image);
    ASSERT_EQ(panels.size(), 3u);
    const QRgb temperature = qRgb(plot::SeriesColour(0).red, plot::SeriesColour(0).green, plot::SeriesColour(0).blue);
    int topmost = image.height();
    // Goes down from the frame's top and stops after the first row with the exact series colour,
    // when topmost no longer equals the image's height. Blended edge pixels do not match, hence
    // the tolerance of two rows below.
    for (int y = panels[0].top; y <= panels[0].bottom && topmost == image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == temperature)
                topmost = y;
    EXPECT_NEAR(topmost, panels[0].top + 8, 2); // the spike's top, in the line's own colour
}

TEST_F(KorvalePlot, WritesTheTidyTableToStandardOutputToTheByte)
{
    // Frames here come 8.151 seconds apart. The one at 01:24:15.605 lies before --from, which
    // leaves the three from 01:24:23.756 to 01:24:40.058 within the window.
    const ProgramResult r = run({"--csv", "-", "--from", "2026-12-22T01:24:20", "--to", "2026-12-22T01:24:45", logs});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Rows end in a bare \n, although the log's records end in \r\n.
    EXPECT_EQ(r.out,
              "utc,frame,PA Temp (\xC2\xB0"
              "C),PA Power (W),RSSI (dBm)\n"
              "2026-12-22T01:24:23.756Z,D92D76,23.97,5.091,-103.3\n"
              "2026-12-22T01:24:31.907Z,A93D56,24.91,5.119,-104.1\n"
              "2026-12-22T01:24:40.058Z,791D36,25.84,5.064,-104.8\n");
    EXPECT_EQ(ReadFileText(logs + "/KORVALE20261222.csv"), Log); // the log is only read
}

// plot_results/ holds what the chart and the table of the log must be; the Windows build's
// test compares korvale-plot.exe's against the same files, so that neither build drifts.
TEST_F(KorvalePlot, WritesTheSvgAndTheTableThatTheWindowsBuildWrites)
{
    const std::string results = KORVALE_PLOT_RESULTS;
    // The size is given, so a change to the default chart size does not affect this comparison.
    // The files are compared byte for byte, so an intended change to the chart or table needs new
    // expected files as well.
    const ProgramResult files =
        run({"--size", "800x500", "-o", dir.file("chart.svg"), "--csv", dir.file("table.csv"), logs});
    ASSERT_EQ(files.exitCode, 0) << files.err;
    EXPECT_EQ(files.err, "");
    EXPECT_EQ(ReadFileText(dir.file("chart.svg")), ReadFileText(results + "/chart.svg"));
    EXPECT_EQ(ReadFileText(dir.file("table.csv")), ReadFileText(results + "/table.csv"));

    // The table on standard output must be the same bytes as the one written to a file.
    const ProgramResult out = run({"--csv", "-", logs});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, ReadFileText(results + "/table.csv"));
}

TEST_F(KorvalePlot, WritesTheTableAndTheChartTogetherRescaledWhenAsked)
{
    // Stored before the run, because --rescale computes the values with the settings in force at
    // that time. The log is named as a file here, not through its directory.
    store("ParameterOffset1", "70");
    const ProgramResult r =
        run({"--rescale", "--csv", dir.file("table.csv"), "-o", dir.file("chart.svg"), logs + "/KORVALE20261222.csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(ReadFileText(dir.file("table.csv")), HasSubstr("2026-12-22T01:24:15.605Z,0A1D96,20.31,5.064,-102.5\n"));
    EXPECT_TRUE(ReadSvg(dir.file("chart.svg")).wellFormed);
}

TEST_F(KorvalePlot, ErrorsExitWithTheirCodeAndSayWhatIsWrong)
{
    const std::string notALog = write("notes.csv", "time,temperature\r\n01:00,23\r\n");
    const std::string badLine =
        write("KORVALE20261223.csv", Log + "KORVALE v1.1,20261223 00:00:00.000,UTC,Stop   \r\n");
    // A valid log holding an Open record alone, to tell a log without frames from a file that is
    // no log.
    const std::string empty = write("KORVALE20261224.csv", "KORVALE v1.1,20261224 00:00:00.000,UTC,Open   \r\n");
    const std::string chart = dir.file("chart.png");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 1 is for files that cannot be read, written or used, and 2 for a command line that
    // cannot be carried out. Some messages are just the start of what is printed, which is why
    // they are compared with StartsWith.
    const Case cases[] = {
        {{"-o", chart, notALog},
         1,
         "korvale-plot: " + notALog + " is not a KORVALE log (line 1: it does not start with \"KORVALE v1.1,\")\n"},
        {{"-o", chart, badLine},
         1,
         "korvale-plot: " + badLine + ": line 12 is not a KORVALE log record: the kind \"Stop   \" is none of"},
        {{"-o", chart, empty}, 1, "korvale-plot: no Data records in " + empty + "\n"},
        {{"--csv", "-", "--from", "2026-12-23", logs},
         1,
         "korvale-plot: no Data records in " + logs + "/KORVALE20261222.csv in the chosen time\n"},
        {{"-o", chart, dir.file("missing.csv")},
         1,
         "korvale-plot: cannot read " + dir.file("missing.csv") + ": No such file or directory\n"},
        {{"-o", dir.file("no/such/dir/chart.png"), logs},
         1,
         "korvale-plot: cannot write " + dir.file("no/such/dir/chart.png") + ": No such file or directory\n"},
        {{"-o", chart}, 2, "korvale-plot: no LOG or DIR given\nTry 'korvale-plot --help'.\n"},
        {{"-o", dir.file("chart.gif"), logs}, 2, "korvale-plot: the chart's extension picks its format"},
        {{"--size", "800x300", "-o", chart, logs},
         2,
         "korvale-plot: a chart of 3 parameters needs a height of at least 354 pixels\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(r.err, StartsWith(c.message));
        // Holds for the case with --csv - too: a failed run must not leave even a header on
        // standard output.
        EXPECT_EQ(r.out, "");
    }
    // Most cases name this same chart, so one check at the end covers them all.
    EXPECT_FALSE(std::filesystem::exists(chart));
}

// A table or chart named onto a log being read is refused before anything is written.
TEST_F(KorvalePlot, AnOutputOntoALogIsRefusedAndTheLogStaysWhole)
{
    const std::string log = logs + "/KORVALE20261222.csv";
    // Writing through this link would overwrite the log, though the two paths differ.
    std::filesystem::create_symlink(log, dir.file("link.svg"));
    const std::string png = write("day.png", Log); // a log may have any name
    // The log is named by its own path, by a path with "./" in it, through a symbolic link, and as
    // a log called .png that is also the chart. Comparing paths as text would miss the second and
    // third. In the last case the table's path is harmless and only the chart's is refused.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--csv", log, log}, "refusing to write the table " + log + " over the log " + log},
        {{"--csv", dir.file("logs/./KORVALE20261222.csv"), logs}, "over the log " + log},
        {{"-o", dir.file("link.svg"), logs},
         "refusing to write the chart " + dir.file("link.svg") + " over the log " + log},
        {{"--csv", dir.file("table.csv"), "-o", png, png},
         "refusing to write the chart " + png + " over the log " + png},
    };
    for (const auto& c : cases) {
        const ProgramResult r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Both logs are compared after every case, so damage is reported with the run that did it.
        EXPECT_EQ(ReadFileText(log), Log);
        EXPECT_EQ(ReadFileText(png), Log);
    }
    // The last case could have written its table before refusing the chart, so both outputs have
    // to be checked before either is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv"))) << "nothing was written";
}

// Files that are no logs and would not end (a device, a huge file without line ends) are refused
// at their first overlong line, without being read whole.
TEST_F(KorvalePlot, AFileWithoutLineEndsIsRefusedAtTheLineBound)
{
    const std::string sparse = dir.file("KORVALE20261230.csv");
    // The file has to exist before resize_file() can extend it.
    std::ofstream(sparse).close();
    // The count is widened before the shift because 20 << 30 does not fit in a 32-bit int.
    std::filesystem::resize_file(sparse, std::uintmax_t{20} << 30); // 20 GiB of zero bytes, taking no disk
    const std::string longLine = write("KORVALE20261231.csv", Log + std::string(5000, '7') + "\r\n");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "/dev/zero is not a KORVALE log (line 1: it is longer than 1024 bytes, which no record is)"},
        {sparse, sparse + " is not a KORVALE log (line 1: it is longer than 1024 bytes, which no record is)"},
        {longLine,
         longLine + ": line 12 is not a KORVALE log record: it is longer than 1024 bytes, which no record is"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = run({"--csv", "-", c.path});
        // The program must end by itself with an error, not be killed by a signal, as could happen
        // if it ran out of memory reading endless input.
        EXPECT_EQ(r.signal, 0) << c.path;
        EXPECT_EQ(r.exitCode, 1) << c.path;
        EXPECT_EQ(r.err, "korvale-plot: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(KorvalePlot, TellsItsVersionAndUsage)
{
    // Version and help are answered on standard output with exit code 0 and need no log, unlike a
    // chart request without one, which exits with 2.
    const ProgramResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvale-plot (KORVALE) v1.1\n");
    const ProgramResult help = run({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: korvale-plot [options] LOG|DIR...\n"));
    EXPECT_THAT(help.out, HasSubstr("--csv FILE"));
}

} // namespace

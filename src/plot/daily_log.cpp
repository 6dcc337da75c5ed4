#include "plot/daily_log.h"

#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"
#include "resources/product.h"

#include <algorithm>
#include <charconv>

namespace plot {

namespace {

constexpr std::size_t EventFields = 4;  // product, time, zone, kind
constexpr std::size_t DataFields = 15;  // and the frame, five bytes, five values
constexpr std::size_t ShownLength = 40; // of a field quoted in a message

// The kind fields exactly as the log writes them: "Stop  " is one blank shorter.
constexpr std::string_view EventKinds[] = {"Open   ", "Start  ", "Stop  ", "Close  "};
constexpr std::string_view DataKind = "Data   ";

// A field in quotes as a message shows it, a long field cut short.
std::string Shown(std::string_view field)
{
    std::string quoted = platform::QuotedBytes(field.substr(0, ShownLength));
    if (field.size() > ShownLength)
        quoted.insert(quoted.size() - 1, "...");
    return quoted;
}

ParsedLine Invalid(std::string reason)
{
    ParsedLine parsed;
    parsed.error = std::move(reason);
    return parsed;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a frame text (up to 5 bytes, each its low digit then its high digit); bytes
// beyond the frame stay 0. False for text that is no frame.
bool FrameBytes(std::string_view frame, std::array<std::uint8_t, LoggedParameters>& bytes)
{
    if (frame.size() % 2 != 0 || frame.size() > 2 * LoggedParameters)
        return false;
    for (std::size_t i = 0; i < frame.size(); i += 2) {
        const int low = HexValue(frame[i]);
        const int high = HexValue(frame[i + 1]);
        if (low < 0 || high < 0)
            return false;
        bytes[i / 2] = static_cast<std::uint8_t>(low + 16 * high);
    }
    return true;
}

// "%3d" of 0 to 255: right-aligned in exactly three columns, or -1.
int RawByte(std::string_view field)
{
    const std::size_t start = field.find_first_not_of(' ');
    if (field.size() != 3 || start == std::string_view::npos)
        return -1;
    int value = -1;
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data() + start, end, value);
    const std::size_t digits = value < 10 ? 1 : value < 100 ? 2 : 3;
    if (result.ec != std::errc() || result.ptr != end || value < 0 || value > 255 || start != 3 - digits)
        return -1;
    return value;
}

bool LoggedValue(std::string_view field, double& value)
{
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    return !field.empty() && result.ec == std::errc() && result.ptr == end;
}

std::string Number(std::size_t n) { return platform::FormatInt(static_cast<int>(n)); }

ParsedLine ParseData(const std::vector<std::string_view>& fields, UtcTime time)
{
    if (fields.size() != DataFields)
        return Invalid("this Data record has " + Number(fields.size()) + " fields, not " + Number(DataFields));
    ParsedLine parsed;
    DataRecord& record = parsed.data;
    record.time = time;
    const std::string_view frame = fields[4];
    if (!FrameBytes(frame, record.bytes))
        return Invalid("the frame " + Shown(frame) + " is not up to 5 bytes of two hexadecimal digits");
    record.parameters = static_cast<std::uint8_t>(frame.size() / 2);
    for (std::size_t i = 0; i < LoggedParameters; ++i) {
        const std::string_view field = fields[5 + i];
        const int byte = RawByte(field);
        if (byte < 0)
            return Invalid("raw byte " + Number(i + 1) + " " + Shown(field) + " is not 0 to 255 in three columns");
        if (byte != record.bytes[i])
            return Invalid("raw byte " + Number(i + 1) + " is " + platform::FormatInt(byte) + ", but the frame "
                           + Shown(frame) + " gives " + platform::FormatInt(record.bytes[i]));
    }
    for (std::size_t i = 0; i < LoggedParameters; ++i)
        if (!LoggedValue(fields[10 + i], record.values[i]))
            return Invalid("value " + Number(i + 1) + " " + Shown(fields[10 + i]) + " is not a number");
    parsed.kind = ParsedLine::Kind::Data;
    return parsed;
}

bool IsEventKind(std::string_view kind)
{
    for (const std::string_view event : EventKinds)
        if (kind == event)
            return true;
    return false;
}

std::string LineError(std::string_view name, std::size_t lineNumber, const std::string& reason)
{
    if (lineNumber == 1)
        return std::string(name) + " is not a KORVALE log (line 1: " + reason + ")";
    return std::string(name) + ": line " + Number(lineNumber) + " is not a KORVALE log record: " + reason;
}

} // namespace

std::string DataRecord::frame() const
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < parameterCount(); ++i) {
        text += Hex[bytes[i] & 15];
        text += Hex[bytes[i] >> 4];
    }
    return text;
}

ParsedLine ParseLogLine(std::string_view line)
{
    static const std::string start = std::string(resources::ProductName) + " " + resources::ProductVersion + ",";
    if (line.substr(0, start.size()) != start)
        return Invalid("it does not start with \"" + start + "\"");
    const std::vector<std::string_view> fields = platform::SplitAtCommas(line);
    if (fields.size() < EventFields)
        return Invalid("it ends after " + Number(fields.size()) + " fields");
    const std::optional<UtcTime> time = ParseLogTime(fields[1]);
    if (!time)
        return Invalid("the time stamp " + Shown(fields[1]) + " is not a date and time yyyymmdd hh:mm:ss.mmm");
    if (fields[2] != "UTC")
        return Invalid("the time zone is " + Shown(fields[2]) + ", not \"UTC\"");
    const std::string_view kind = fields[3];
    if (kind == DataKind)
        return ParseData(fields, *time);
    if (!IsEventKind(kind))
        return Invalid("the kind " + Shown(kind)
                       + " is none of \"Open   \", \"Start  \", \"Stop  \", \"Data   \", \"Close  \"");
    if (fields.size() != EventFields)
        return Invalid("this " + std::string(kind.substr(0, kind.find(' '))) + " record has " + Number(fields.size())
                       + " fields, not " + Number(EventFields));
    ParsedLine parsed;
    parsed.kind = ParsedLine::Kind::Event;
    return parsed;
}

bool DailyLogParser::add(std::string_view line, bool ended)
{
    if (!error_.empty())
        return false;
    ++lineNumber_;
    if (!ended)
        return fail("it is cut short (the file ends before its CR LF)");
    if (line.empty() || line.back() != '\r')
        return fail("it ends in LF without CR before it");
    ParsedLine parsed = ParseLogLine(line.substr(0, line.size() - 1));
    if (parsed.kind == ParsedLine::Kind::Invalid)
        return fail(parsed.error);
    if (parsed.kind == ParsedLine::Kind::Data)
        records_.push_back(std::move(parsed.data));
    return true;
}

void DailyLogParser::refuseLongLine()
{
    if (!error_.empty())
        return;
    ++lineNumber_;
    fail("it is longer than " + Number(MaxLogLineBytes) + " bytes, which no record is");
}

bool DailyLogParser::fail(const std::string& reason)
{
    error_ = LineError(name_, lineNumber_, reason);
    return false;
}

} // namespace plot

#include "cli/outputs/frame_output.h"

#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"

#include <charconv>
#include <cmath>

namespace cli {

namespace {

std::string HexByte(unsigned char byte)
{
    static constexpr char Hex[] = "0123456789abcdef";
    return {Hex[byte >> 4], Hex[byte & 15]};
}

// U+0080 to U+009F at `at` in UTF-8: controls that some terminals obey.
bool IsC1Control(std::string_view utf8, std::size_t at)
{
    return static_cast<unsigned char>(utf8[at]) == 0xC2 && at + 1 < utf8.size()
        && (static_cast<unsigned char>(utf8[at + 1]) & 0xE0) == 0x80;
}

// To `decimals` places, half away from zero, and never -0: the number a line shows.
double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0 ? 0.0 : rounded;
}

// The rounded number with exactly `decimals` places, whatever the process locale.
std::string Fixed(double value, int decimals)
{
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, Rounded(value, decimals), std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string Signed(const std::string& number) { return number[0] == '-' ? number : "+" + number; }

template <typename Item> std::string JsonArray(const FrameReport& frame, Item item)
{
    std::string out = "[";
    for (int i = 0; i < frame.parameterCount; ++i) {
        if (i > 0)
            out += ',';
        out += item(static_cast<std::size_t>(i));
    }
    return out + "]";
}

} // namespace

// Control characters are shown, never sent: a stored text cannot move the cursor, clear the
// screen or send the terminal a command.
std::string TerminalText(std::string_view windows1252)
{
    std::string out;
    for (const char c : windows1252) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t codePoint = platform::Windows1252ToCodePoint(byte);
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))
            out += "\\x" + HexByte(byte);
        else
            out += platform::Windows1252ToUtf8(std::string_view(&c, 1));
    }
    return out;
}

std::string JsonNumber(double value) { return std::isfinite(value) ? platform::FormatShortest(value) : "null"; }

std::string JsonString(std::string_view utf8)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00" + HexByte(byte);
        } else if (IsC1Control(utf8, i)) {
            out += "\\u00" + HexByte(static_cast<unsigned char>(utf8[++i]));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string FormatKeyLine(const KeyReport& report, bool json)
{
    const std::string tickText = std::to_string(report.tick);
    if (json) {
        std::string object =
            "{\"type\":\"key\",\"key\":" + JsonString(std::string(1, report.key)) + ",\"tick\":" + tickText;
        if (const auto& f = report.figures)
            object += ",\"low\":" + JsonNumber(Rounded(f->lowDbfs, 1))
                + ",\"high\":" + JsonNumber(Rounded(f->highDbfs, 1))
                + ",\"twist\":" + JsonNumber(Rounded(f->twistDb, 1)) + ",\"snr\":" + JsonNumber(Rounded(f->snrDb, 0));
        return object + "}";
    }
    std::string line = std::string("key ") + report.key + " at tick " + tickText;
    if (const auto& f = report.figures)
        line += " low " + Fixed(f->lowDbfs, 1) + " dBFS high " + Fixed(f->highDbfs, 1) + " dBFS twist "
            + Signed(Fixed(f->twistDb, 1)) + " dB snr " + Fixed(f->snrDb, 0) + " dB";
    return line;
}

std::string FormatFrameLine(const FrameReport& frame, bool json)
{
    if (json) {
        return "{\"type\":\"frame\",\"utc\":" + JsonString(platform::FormatIsoUtc(frame.utc))
            + ",\"frame\":" + JsonString(frame.frameText) + ",\"bytes\":"
            + JsonArray(frame, [&](std::size_t i) { return std::to_string(frame.bytes[i]); }) + ",\"values\":"
            + JsonArray(frame, [&](std::size_t i) { return JsonNumber(frame.values[i]); }) + ",\"names\":"
            + JsonArray(frame, [&](std::size_t i) { return JsonString(platform::Windows1252ToUtf8(frame.names[i])); })
            + ",\"units\":"
            + JsonArray(frame, [&](std::size_t i) { return JsonString(platform::Windows1252ToUtf8(frame.units[i])); })
            + "}";
    }
    std::string line = platform::FormatIsoUtc(frame.utc) + " " + frame.frameText;
    for (std::size_t i = 0; i < static_cast<std::size_t>(frame.parameterCount); ++i) {
        line += i > 0 ? ", " : " ";
        line += TerminalText(frame.names[i]);
        line += '=';
        line += platform::FormatG(frame.values[i], 4);
        line += ' ';
        line += TerminalText(frame.units[i]);
    }
    return line;
}

} // namespace cli

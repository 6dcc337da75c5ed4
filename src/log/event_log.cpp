#include "log/event_log.h"

#include "context/decoder_context.h"
#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "resources/product.h"

namespace eventlog {

namespace {

std::string Date(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    return platform::FormatZeroFilled(year, 4) + platform::FormatZeroFilled(month, 2)
        + platform::FormatZeroFilled(day, 2);
}

// The fields every record starts with, up to and including the kind word and its blanks.
std::string RecordStart(const platform::SystemTime& time, std::string_view kind)
{
    std::string line = std::string(resources::ProductName) + " " + resources::ProductVersion + ",";
    line += Date(time.year, time.month, time.day) + " ";
    line += platform::FormatZeroFilled(time.hour, 2) + ":" + platform::FormatZeroFilled(time.minute, 2) + ":"
        + platform::FormatZeroFilled(time.second, 2) + "." + platform::FormatZeroFilled(time.milliseconds, 3);
    line += ",UTC,";
    line += kind;
    return line;
}

void Warn(platform::WindowHandle window, const std::string& text)
{
    if (window)
        window->messageBox(text, resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
}

// The first failure of a log is told; later ones would only repeat it. Records after a
// failure are still tried, since a full disk may have room again.
void ReportWriteFailure(DecoderContext& context, platform::WindowHandle window, const std::string& reason)
{
    if (context.logWriteFailed)
        return;
    context.logWriteFailed = true;
    Warn(window, "Could not write to log file\n" + context.logFile->path() + ": " + reason);
}

// One line, ended with CR LF, handed to the system whole as soon as it is written.
void WriteLine(DecoderContext& context, platform::WindowHandle window, std::string line)
{
    line += "\r\n";
    if (std::string reason; !context.logFile->append(line, reason))
        ReportWriteFailure(context, window, reason);
}

void WriteRecord(DecoderContext& context, std::string_view kind)
{
    if (context.logFile)
        WriteLine(context, context.MainWindowHandle, RecordStart(platform::GetSystemTime(), kind));
}

} // namespace

std::string LogFileName(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    return std::string(resources::ProductName) + Date(year, month, day) + ".csv";
}

std::string LogFilePath(std::string_view directory, const platform::SystemTime& now)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + LogFileName(now.year, now.month, now.day);
}

void OpenEventLog(DecoderContext& context, platform::WindowHandle mainWindow, std::string_view directory)
{
    CloseEventLog(context); // a log left open is closed properly, never leaked
    const platform::SystemTime now = platform::GetSystemTime();
    const std::string path = LogFilePath(directory, now);
    context.logWriteFailed = false;
    std::string reason;
    context.logFile = platform::AppendFile::open(path, reason);
    if (!context.logFile) {
        Warn(mainWindow, "Could not open log file\n" + path + ": " + reason);
        return;
    }
    WriteLine(context, mainWindow, RecordStart(now, "Open   "));
}

void WriteStartRecord(DecoderContext& context) { WriteRecord(context, "Start  "); }
void WriteStopRecord(DecoderContext& context) { WriteRecord(context, "Stop  "); }

platform::SystemTime WriteDataRecord(DecoderContext& context, std::string_view frameText,
                                     const std::int32_t (&bytes)[5], const double (&values)[5])
{
    const platform::SystemTime now = platform::GetSystemTime();
    if (!context.logFile)
        return now;
    std::string line = RecordStart(now, "Data   ");
    line += ",";
    line += frameText;
    for (const std::int32_t byte : bytes)
        line += "," + platform::FormatInt(byte, 3);
    for (const double value : values)
        line += "," + platform::FormatG(value, 4);
    WriteLine(context, context.MainWindowHandle, std::move(line));
    return now;
}

void CloseEventLog(DecoderContext& context)
{
    if (!context.logFile)
        return;
    WriteRecord(context, "Close  ");
    if (std::string reason; !context.logFile->close(reason))
        ReportWriteFailure(context, context.MainWindowHandle, reason);
    context.logFile.reset();
}

} // namespace eventlog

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
void ReportWriteFailure(DecoderContext& context, platform::WindowHandle window, const std::string& path,
                        const std::string& reason)
{
    if (context.logWriteFailed)
        return;
    context.logWriteFailed = true;
    Warn(window, "Could not write to log file\n" + path + ": " + reason);
}

// One line, ended with CR LF, handed to the system whole as soon as it is written.
void WriteLine(DecoderContext& context, platform::WindowHandle window, std::string line)
{
    line += "\r\n";
    if (context.logRule.holdUntilTurn) {
        context.logRule.holdUntilTurn(context.logFile->path(),
                                      [file = context.logFile, line = std::move(line)](std::string& reason) {
                                          return file->append(line, reason);
                                      });
        return;
    }
    if (std::string reason; !context.logFile->append(line, reason))
        ReportWriteFailure(context, window, context.logFile->path(), reason);
}

// The day's file at `path`, unless the rule refuses it; nullptr with `reason` set.
std::unique_ptr<platform::AppendFile> OpenDaysFile(const LogFileRule& rule, const std::string& path,
                                                   std::string& reason)
{
    reason = rule.refusal ? rule.refusal(path) : std::string();
    return reason.empty() ? platform::AppendFile::open(path, reason) : nullptr;
}

void CloseFile(DecoderContext& context)
{
    if (context.logRule.holdUntilTurn)
        context.logRule.holdUntilTurn(context.logFile->path(),
                                      [file = context.logFile](std::string& reason) { return file->close(reason); });
    else if (std::string reason; !context.logFile->close(reason))
        ReportWriteFailure(context, context.MainWindowHandle, context.logFile->path(), reason);
    context.logFile.reset();
}

// Makes the open file the one a record of `time` belongs in; false when there is none to be
// had for it (told as a lost record).
bool FileForRecordOf(DecoderContext& context, const platform::SystemTime& time)
{
    if (!context.logRule.followsRecordDates)
        return true;
    const std::string path = LogFilePath(context.logRule.directory, time);
    if (path == context.logFile->path())
        return true;
    std::string reason;
    std::unique_ptr<platform::AppendFile> next = OpenDaysFile(context.logRule, path, reason);
    if (!next) {
        ReportWriteFailure(context, context.MainWindowHandle, path, reason);
        return false;
    }
    CloseFile(context);
    context.logFile = std::move(next);
    return true;
}

// A whole record stamped with `time`, in the file it belongs in.
void WriteRecordOf(DecoderContext& context, const platform::SystemTime& time, std::string line)
{
    if (FileForRecordOf(context, time))
        WriteLine(context, context.MainWindowHandle, std::move(line));
}

void WriteRecord(DecoderContext& context, std::string_view kind)
{
    if (!context.logFile)
        return;
    const platform::SystemTime now = ReceiveClock(context).utcNow();
    WriteRecordOf(context, now, RecordStart(now, kind));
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
    OpenEventLog(context, mainWindow, LogFileRule{std::string(directory), false, {}, {}});
}

void OpenEventLog(DecoderContext& context, platform::WindowHandle mainWindow, const LogFileRule& rule)
{
    CloseEventLog(context); // a log left open is closed properly, never leaked
    const platform::SystemTime now = ReceiveClock(context).utcNow();
    const std::string path = LogFilePath(rule.directory, now);
    context.logRule = rule;
    context.logWriteFailed = false;
    std::string reason;
    context.logFile = OpenDaysFile(context.logRule, path, reason);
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
    const platform::SystemTime now = ReceiveClock(context).utcNow();
    if (!context.logFile)
        return now;
    std::string line = RecordStart(now, "Data   ");
    line += ",";
    line += frameText;
    for (const std::int32_t byte : bytes)
        line += "," + platform::FormatInt(byte, 3);
    for (const double value : values)
        line += "," + platform::FormatG(value, 4);
    WriteRecordOf(context, now, std::move(line));
    return now;
}

void CloseEventLog(DecoderContext& context)
{
    if (!context.logFile)
        return;
    WriteRecord(context, "Close  ");
    CloseFile(context);
}

} // namespace eventlog

// The daily CSV event log: Open, Start, Stop, Data and Close records, each stamped with the
// UTC time at which it is written, appended to "KORVALEyyyymmdd.csv" named for the UTC date at
// opening — or, for a recording stamped with its own time, to the file of each record's own
// UTC date, so that a recording of yesterday lands in yesterday's log. Every record is handed to the operating system
// whole as soon as it is written, so a process that dies loses none of the records it wrote. The log is never a
// symbolic link or anything but a regular file. The first record that cannot be written is told through a message box
// owned by the main window; the following records are still tried. Where several receivers write one log at once, the
// log rule's holdUntilTurn takes each record's write (and each file's close) instead, to be done in the receiver's
// turn.
#pragma once

#include "platform/core/clock.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>
#include <string_view>

struct DecoderContext;
struct LogFileRule;

namespace eventlog {

// "KORVALE" + the date's year, month and day + ".csv", e.g. KORVALE20050314.csv.
std::string LogFileName(std::uint16_t year, std::uint16_t month, std::uint16_t day);

// The path of the log opened at `now` in `directory` (empty: the current directory).
std::string LogFilePath(std::string_view directory, const platform::SystemTime& now);

// Opens (appending) the log named for today's UTC date in `directory` (empty: the current
// directory) and writes the Open record. When it cannot be opened, tells the user through a
// message box owned by mainWindow ("Could not open log file", then the path and the reason on
// a line of its own) and leaves the log closed for the run.
void OpenEventLog(DecoderContext& context, platform::WindowHandle mainWindow, std::string_view directory = {});
// The same under `rule`. A log that follows the records' dates goes on to the file of a
// record's date when the first record of that date comes: the record is written there and the
// earlier file closed. Every file, the first among them, is opened only when the rule's
// refusal has nothing against it. A day whose file is refused or cannot be opened loses its
// records; the first loss is told as a failure to write, naming that file and why.
void OpenEventLog(DecoderContext& context, platform::WindowHandle mainWindow, const LogFileRule& rule);

// Each of these does nothing while the log is closed.
void WriteStartRecord(DecoderContext& context);
void WriteStopRecord(DecoderContext& context);
// Returns the UTC time the record carries (read even while the log is closed), so that
// whatever else shows the frame can show the same moment.
platform::SystemTime WriteDataRecord(DecoderContext& context, std::string_view frameText,
                                     const std::int32_t (&bytes)[5], const double (&values)[5]);
// Writes the Close record and closes the file.
void CloseEventLog(DecoderContext& context);

} // namespace eventlog

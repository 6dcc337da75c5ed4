// What a day's event log already holds, read back for the window's status strip: how many frames
// (Data records) earlier runs of the day logged in it.
#pragma once

#include <cstdint>
#include <string>

namespace eventlog {

// The Data records in the log at `path`; 0 when there is none or it cannot be read (a line
// longer than any record ends the count there).
std::uint32_t CountDataRecords(const std::string& path);

} // namespace eventlog

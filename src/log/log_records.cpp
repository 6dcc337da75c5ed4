#include "log/log_records.h"

#include "platform/core/line_reader.h"

#include <memory>

namespace eventlog {

namespace {

constexpr std::size_t MaxRecordBytes = 1024; // a Data record is well under 200
constexpr char DataKind[] = ",UTC,Data   ,"; // no field before the kind can hold a comma

} // namespace

std::uint32_t CountDataRecords(const std::string& path)
{
    std::string error;
    const std::unique_ptr<platform::LineReader> lines = platform::LineReader::open(path, MaxRecordBytes, error);
    if (!lines)
        return 0;
    std::uint32_t count = 0;
    std::string line;
    platform::LineReader::Outcome outcome;
    while ((outcome = lines->next(line)) == platform::LineReader::Outcome::Line
           || outcome == platform::LineReader::Outcome::LastLine)
        count += line.find(DataKind) != std::string::npos ? 1 : 0;
    return count;
}

} // namespace eventlog

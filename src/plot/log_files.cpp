#include "plot/log_files.h"

#include "platform/core/line_reader.h"
#include "resources/product.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace plot {

namespace fs = std::filesystem;

namespace {

// The logs directly in a directory, in name order.
std::string AddDirectory(const fs::path& directory, std::vector<fs::path>& found)
{
    std::error_code error;
    std::vector<fs::path> logs;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error))
        if (IsDailyLogName(entry->path().filename().string()) && entry->is_regular_file(error))
            logs.push_back(entry->path());
    if (error)
        return "cannot list the directory " + directory.string() + ": " + error.message();
    if (logs.empty())
        return "the directory " + directory.string() + " holds no daily log (" + resources::ProductName
               + "yyyymmdd.csv)";
    std::sort(logs.begin(), logs.end());
    found.insert(found.end(), logs.begin(), logs.end());
    return {};
}

// A log read a line at a time: a file that is no log (a device, a file without line ends) is
// refused at its first overlong line, without reading on.
DailyLog ReadDailyLog(const std::string& path)
{
    DailyLog log;
    const std::unique_ptr<platform::LineReader> lines = platform::LineReader::open(path, MaxLogLineBytes, log.error);
    if (!lines) {
        log.error = "cannot read " + path + ": " + log.error;
        return log;
    }
    DailyLogParser parser(path);
    using Outcome = platform::LineReader::Outcome;
    std::string line;
    for (Outcome outcome; (outcome = lines->next(line)) != Outcome::End;) {
        if (outcome == Outcome::Failed) {
            log.error = "cannot read " + path + ": " + lines->error();
            return log;
        }
        if (outcome == Outcome::TooLong)
            parser.refuseLongLine();
        if (outcome == Outcome::TooLong || !parser.add(line, outcome == Outcome::Line))
            break;
    }
    return parser.take();
}

} // namespace

bool IsDailyLogName(std::string_view fileName)
{
    const std::string_view product = resources::ProductName;
    const std::string_view extension = ".csv";
    if (fileName.size() != product.size() + 8 + extension.size() || fileName.substr(0, product.size()) != product
        || fileName.substr(fileName.size() - extension.size()) != extension)
        return false;
    const std::string_view date = fileName.substr(product.size(), 8);
    return std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LogPaths FindLogs(const std::vector<std::string>& operands)
{
    LogPaths result;
    std::vector<fs::path> found;
    for (const std::string& operand : operands) {
        std::error_code error;
        if (fs::is_directory(operand, error))
            result.error = AddDirectory(operand, found);
        else
            found.emplace_back(operand);
        if (!result.error.empty())
            return result;
    }
    std::set<fs::path> seen;
    for (const fs::path& path : found) {
        std::error_code error;
        const fs::path canonical = fs::weakly_canonical(path, error);
        if (seen.insert(error ? path : canonical).second)
            result.paths.push_back(path.string());
    }
    return result;
}

LoadedLogs LoadLogs(const std::vector<std::string>& paths)
{
    LoadedLogs result;
    std::vector<std::vector<DataRecord>> logs;
    for (const std::string& path : paths) {
        DailyLog log = ReadDailyLog(path);
        if (!log.error.empty()) {
            result.error = std::move(log.error);
            return result;
        }
        logs.push_back(std::move(log.records));
    }
    result.records = MergeInTimeOrder(std::move(logs));
    return result;
}

std::vector<DataRecord> MergeInTimeOrder(std::vector<std::vector<DataRecord>> logs)
{
    std::vector<DataRecord> merged;
    for (std::vector<DataRecord>& log : logs)
        std::move(log.begin(), log.end(), std::back_inserter(merged));
    std::stable_sort(merged.begin(), merged.end(),
                     [](const DataRecord& a, const DataRecord& b) { return a.time < b.time; });
    return merged;
}

void KeepBetween(std::vector<DataRecord>& records, std::optional<UtcTime> from, std::optional<UtcTime> to)
{
    std::erase_if(records, [&](const DataRecord& record) {
        return (from && record.time < *from) || (to && record.time >= *to);
    });
}

} // namespace plot

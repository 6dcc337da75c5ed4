#include "plot/log_files.h"

#include "platform/core/line_reader.h"
#include "platform/core/utf8_path.h"
#include "resources/product.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace plot {

namespace fs = std::filesystem;

namespace {

// Adds the logs directly in a directory to `found`, in name order.
bool AddDirectory(const fs::path& directory, std::vector<fs::path>& found, std::string& error)
{
    std::error_code failure;
    std::vector<fs::path> logs;
    for (fs::directory_iterator entry(directory, failure), end; !failure && entry != end; entry.increment(failure))
        if (IsDailyLogName(platform::Utf8FromPath(entry->path().filename())) && entry->is_regular_file(failure))
            logs.push_back(entry->path());
    if (failure) {
        error = "cannot list the directory " + platform::Utf8FromPath(directory) + ": " + failure.message();
        return false;
    }
    if (logs.empty()) {
        error = "the directory " + platform::Utf8FromPath(directory) + " holds no daily log (" + resources::ProductName
            + "yyyymmdd.csv)";
        return false;
    }
    std::sort(logs.begin(), logs.end());
    found.insert(found.end(), logs.begin(), logs.end());
    return true;
}

// A log read a line at a time, its Data records added to `records`: a file that is no log (a
// device, a file without line ends) is refused at its first overlong line, without reading on.
bool ReadDailyLog(const std::string& path, std::vector<DataRecord>& records, std::string& error)
{
    const std::unique_ptr<platform::LineReader> lines = platform::LineReader::open(path, MaxLogLineBytes, error);
    if (!lines) {
        error = "cannot read " + path + ": " + error;
        return false;
    }
    DailyLogParser parser(path, records);
    using Outcome = platform::LineReader::Outcome;
    std::string line;
    for (Outcome outcome; (outcome = lines->next(line)) != Outcome::End;) {
        if (outcome == Outcome::Failed) {
            error = "cannot read " + path + ": " + lines->error();
            return false;
        }
        if (outcome == Outcome::TooLong)
            parser.refuseLongLine();
        if (outcome == Outcome::TooLong || !parser.add(line, outcome == Outcome::Line)) {
            error = parser.error();
            return false;
        }
    }
    return true;
}

// Stable, and nothing to do for logs read in date order, as they usually are.
void SortInTimeOrder(std::vector<DataRecord>& records)
{
    const auto earlier = [](const DataRecord& a, const DataRecord& b) { return a.time < b.time; };
    if (!std::is_sorted(records.begin(), records.end(), earlier))
        std::stable_sort(records.begin(), records.end(), earlier);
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

std::optional<std::vector<std::string>> FindLogs(const std::vector<std::string>& operands, std::string& error)
{
    std::vector<fs::path> found;
    for (const std::string& operand : operands) {
        std::error_code failure;
        const fs::path path = platform::PathFromUtf8(operand);
        if (!fs::is_directory(path, failure))
            found.push_back(path);
        else if (!AddDirectory(path, found, error))
            return std::nullopt;
    }
    std::vector<std::string> paths;
    std::set<fs::path> seen;
    for (const fs::path& path : found) {
        std::error_code failure;
        const fs::path canonical = fs::weakly_canonical(path, failure);
        if (seen.insert(failure ? path : canonical).second)
            paths.push_back(platform::Utf8FromPath(path));
    }
    return paths;
}

std::optional<std::vector<DataRecord>> LoadLogs(const std::vector<std::string>& paths, std::string& error)
{
    std::vector<DataRecord> records;
    for (const std::string& path : paths)
        if (!ReadDailyLog(path, records, error))
            return std::nullopt;
    SortInTimeOrder(records);
    return records;
}

std::vector<DataRecord> MergeInTimeOrder(std::vector<std::vector<DataRecord>> logs)
{
    std::vector<DataRecord> merged;
    for (std::vector<DataRecord>& log : logs)
        std::move(log.begin(), log.end(), std::back_inserter(merged));
    SortInTimeOrder(merged);
    return merged;
}

void KeepBetween(std::vector<DataRecord>& records, std::optional<UtcTime> from, std::optional<UtcTime> to)
{
    std::erase_if(
        records, [&](const DataRecord& record) { return (from && record.time < *from) || (to && record.time >= *to); });
}

} // namespace plot

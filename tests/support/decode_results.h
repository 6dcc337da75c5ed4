// What a run of korvale-decode --keys --spectrum FILE made of a recording, in a form that two
// runs (of two builds, or on two systems) can be compared in: every key with its tick counted
// from the first block's, every frame printed (without its moment, which the key's tick
// already gives), every Data record logged, the number of blocks analysed and, where asked
// for, a digest of the spectrum rows.
#pragma once

#include "support/file_text.h"

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace decode_results {

inline std::string Field(const std::string& row, std::size_t index)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = row.find(',', start) + 1;
    return row.substr(start, row.find(',', start) - start);
}

inline std::uint32_t Tick(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text)); }

inline std::uint64_t Fnv1a(std::uint64_t hash, const std::string& text)
{
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace decode_results

// The results of one run from its standard output, spectrum file and log; the ticks counted
// from the first block's, since they start from the system's tick counter, which differs from
// run to run.
inline std::string ComparableResults(const std::string& out, const std::string& spectrum, const std::string& log,
                                     bool spectrumKept)
{
    using namespace decode_results;
    const std::vector<std::string> rows = Lines(spectrum);
    if (rows.empty())
        return "no spectrum rows\n";
    const std::uint32_t firstTick = Tick(Field(rows[0], 1));
    std::ostringstream results;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("key ", 0) == 0) // "key 0 at tick 992796", and the key's figures after it
            results << line.substr(0, 5) << " at +" << Tick(line.substr(line.find(" at tick ") + 9)) - firstTick
                    << '\n';
        else // the frame line without its moment, which the key's tick already gives
            results << "frame" << line.substr(line.find(' ')) << '\n';
    }
    for (const std::string& line : Lines(log))
        if (line.find(",UTC,Data") != std::string::npos)
            results << "record " << line.substr(line.find(",UTC,") + 5, line.find('\r') - line.find(",UTC,") - 5)
                    << '\n';
    results << "blocks " << rows.size() << '\n';
    if (spectrumKept) {
        std::uint64_t digest = 14695981039346656037ull;
        for (const std::string& row : rows) {
            const std::string rest = row.substr(row.find(',', row.find(',') + 1));
            digest = Fnv1a(digest, Field(row, 0) + ',' + std::to_string(Tick(Field(row, 1)) - firstTick) + rest + '\n');
        }
        results << "spectrum " << std::hex << digest << '\n';
    }
    return results.str();
}

// The text of the daily log in `directory` (the first .csv there); empty when there is none.
inline std::string LogText(const std::filesystem::path& directory)
{
    const std::string path = LogFile(directory.string());
    return path.empty() ? std::string() : ReadFileText(path);
}

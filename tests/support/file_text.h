// Texts of files and program outputs, as the tests read them.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole content of a file, bytes as they are; empty when it cannot be read. A path, so that
// a name beyond the system's 8-bit code page reaches the file on Windows.
inline std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines of a text that hold `containing` (every line when it is empty), without their '\n'.
inline std::vector<std::string> Lines(const std::string& text, const std::string& containing = {})
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(containing) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// The daily log in a directory that holds one (the first .csv found); empty when there is none.
// Found, not named from the clock, so that a run across midnight finds its log.
inline std::string LogFile(const std::string& directory)
{
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".csv")
            return entry.path().string();
    return {};
}

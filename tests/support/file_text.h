// Texts of files and program outputs, as the tests read them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole content of a file, bytes as they are; empty when it cannot be read.
inline std::string ReadFileText(const std::string& path)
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

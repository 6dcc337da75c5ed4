// Paths named by UTF-8 texts, as the programs take every argument. std::filesystem takes a
// narrow string in the C runtime's code page on Windows, so a name beyond it would not be found
// there (or its conversion would fail); through char8_t it is UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path PathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace platform

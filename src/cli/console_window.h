// The window of a program without a screen: its controls live in memory, posted messages
// wait for the program's own loop, and a message box is a line on the error stream.
#pragma once

#include "platform/headless_window.h"

#include <cstdio>
#include <string>

namespace cli {

class ConsoleWindow final : public platform::HeadlessWindow {
public:
    ConsoleWindow(std::string program, std::FILE* errors) : program_(std::move(program)), errors_(errors) {}

    int messageBox(std::string_view text, std::string_view, std::uint32_t) override
    {
        std::fprintf(errors_, "%s: %.*s\n", program_.c_str(), static_cast<int>(text.size()), text.data());
        return platform::IDOK;
    }

private:
    std::string program_;
    std::FILE* errors_;
};

} // namespace cli

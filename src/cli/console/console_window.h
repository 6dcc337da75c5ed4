// The window of a program without a screen: its controls live in memory, posted messages
// wait for the program's own loop, and a message box is a line on the error stream. There is
// no spectrum to draw: the capture worker's redraw requests are not queued, so they do not
// wake the loop.
#pragma once

#include "capture/capture_control.h"
#include "platform/core/console.h"
#include "platform/window/headless_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace cli {

class ConsoleWindow final : public platform::HeadlessWindow {
public:
    ConsoleWindow(std::string program, std::FILE* errors) : program_(std::move(program)), errors_(errors) {}

    bool post(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override
    {
        return message == capture::RedrawMessage || HeadlessWindow::post(message, wParam, lParam);
    }

    // The lines of the box's text become one line: "program: first line: second line".
    int messageBox(std::string_view text, std::string_view, std::uint32_t) override
    {
        std::string line = program_;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            line += ": ";
            line += text.substr(start, end - start);
            start = end + 1;
        }
        platform::WriteText(errors_, line + "\n");
        return platform::IDOK;
    }

private:
    std::string program_;
    std::FILE* errors_;
};

} // namespace cli

// Runs a built Windows program in a console of the test's own, as a user runs it from a command
// prompt: its standard output and error the console's screen buffer, its standard input a file.
// What the console then shows is read back from the screen buffer as the system holds it
// (UTF-16), so a text shows there only if the program wrote characters, not bytes the console
// would read in its own code page.
#pragma once

#include <string>
#include <vector>

struct ConsoleRun {
    int exitCode = -1;   // -1 when it could not be started
    std::wstring shown;  // the screen buffer's lines without their trailing blanks, a line that wraps joined
    std::string problem; // why it could not be run; empty when it ran
};

// `inputFile` empty: the input is the NUL device.
ConsoleRun RunInConsole(const std::string& program, const std::vector<std::string>& arguments,
                        const std::wstring& inputFile = {});

// A program's arguments as UTF-8, whatever the system hands over: on Linux the bytes of argv as
// they are, on Windows the command line as the system holds it (UTF-16, GetCommandLineW), split
// as the C runtime splits it, so that an argument beyond the 8-bit code page arrives whole.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name; `argc` and `argv` are main()'s.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace platform

// The test hook program (test_hook.cpp), for the tests of running programs: where it is, the
// variables that tell it what to do, and what it recorded of its environment. A test target that
// includes this defines KORVALE_TEST_HOOK as the program's path (tests/support/CMakeLists.txt).
#pragma once

#include "support/environment_variable.h"
#include "support/file_text.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

// The test hook's path as the system under test names it: under Wine, the Linux root is drive Z:.
inline std::string TestHookPath()
{
#ifdef _WIN32
    return std::string("Z:") + KORVALE_TEST_HOOK;
#else
    return KORVALE_TEST_HOOK;
#endif
}

// Tells the test hook, through the test process's environment that it inherits, what to do and
// where to record. Made before a hook runs and kept until none can run any more: the variables
// are set and restored while no other thread reads the environment.
class TestHookMode {
public:
    TestHookMode(const std::string& mode, const std::filesystem::path& folder, const std::string& exitCode = "0")
        : mode_("KORVALE_TEST_HOOK_MODE", mode.c_str()), folder_("KORVALE_TEST_HOOK_DIR", folder.string().c_str()),
          exitCode_("KORVALE_TEST_HOOK_EXIT", exitCode.c_str())
    {
    }

private:
    EnvironmentVariable mode_;
    EnvironmentVariable folder_;
    EnvironmentVariable exitCode_;
};

// The file in which the test hook's run `run` (from 1) recorded its environment.
inline std::filesystem::path RecordedRun(const std::filesystem::path& folder, int run)
{
    return folder / ("run-" + std::to_string(run) + ".env");
}

// A recorded environment: each variable's value by its name.
inline std::map<std::string, std::string> RecordedEnvironment(const std::filesystem::path& file)
{
    std::map<std::string, std::string> variables;
    for (std::string line : Lines(ReadFileText(file.string()))) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=', 1); // Windows' own variables start with '='
        if (equals != std::string::npos)
            variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return variables;
}

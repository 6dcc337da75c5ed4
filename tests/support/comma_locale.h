// German conventions (decimal comma) as the process locale, for as long as the object exists.
// On Linux the test builds the locale itself, so that it does not rest on the locales the
// machine happens to have generated; Windows has it built in.
#pragma once

#include <clocale>
#include <string>

#ifndef _WIN32
#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <cstdlib>
#endif

class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
#ifdef _WIN32
        active_ = std::setlocale(LC_ALL, "German_Germany.1252") != nullptr;
        errors_ = "no German locale";
#else
        const ProgramResult built =
            RunProgram("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", scratch_.file(Name)});
        setenv("LOCPATH", scratch_.path().c_str(), 1);
        active_ = built.exitCode == 0 && std::setlocale(LC_ALL, Name) != nullptr;
        errors_ = built.err;
#endif
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_ALL, "C");
#ifndef _WIN32
        unsetenv("LOCPATH");
#endif
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return active_; }
    const std::string& errors() const { return errors_; } // why it could not be had

private:
#ifndef _WIN32
    static constexpr char Name[] = "de_DE.UTF-8";
    ScratchDirectory scratch_;
#endif
    bool active_ = false;
    std::string errors_;
};

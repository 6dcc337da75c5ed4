// What one load of stored settings could not take as it is stored, told in one message box at
// the load's end: settings that exist but cannot be read, and stored texts that are not what
// their settings hold. Neither kind is written over. The parameter table and the watch's
// stored limits load through it, so both tell in the same words.
#pragma once

#include "context/telemetry_parameter.h" // SettingSize
#include "platform/window/window.h"

#include <cstddef>
#include <string>

namespace settings {

class LoadNotices {
public:
    void unreadable(const std::string& setting, const char* reason);
    // The stored text is not `expected` ("a number"); `used` says what applies instead.
    void unusable(const std::string& setting, const char* text, const std::string& expected, const std::string& used);
    // One message box owned by the window, when there is anything to tell and a window.
    void tell(platform::WindowHandle window) const;

private:
    // Settings named in one message, each with what is to be said of it.
    struct SettingList {
        std::string text;
        int count = 0;
        void add(const std::string& entry);
    };
    SettingList unreadable_;
    SettingList unusable_;
};

// Reads the setting into buffer (of `size` bytes); true when it holds the stored text. A missing
// setting gets `fallback` written back; one that exists but cannot be read is noted and never
// written over.
bool ReadOrRestore(const std::string& setting, const std::string& fallback, char* buffer, std::size_t size,
                   LoadNotices& notices);

// The same into a setting's buffer of SettingSize bytes, as the parameter table reads them.
inline bool ReadOrRestore(const std::string& setting, const std::string& fallback, char (&buffer)[SettingSize],
                          LoadNotices& notices)
{
    return ReadOrRestore(setting, fallback, buffer, SettingSize, notices);
}

} // namespace settings

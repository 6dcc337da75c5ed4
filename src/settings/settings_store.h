// The application's settings: named text values under one registry key, each call opening the
// key, doing its one query or update and closing it again.
#pragma once

#include "context/telemetry_parameter.h" // SettingSize

#include <cstddef>

namespace settings {

inline constexpr char SettingsKey[] = "Software\\Brellmoor\\KORVALE"; // below HKEY_LOCAL_MACHINE

// Reads the value into buffer with its terminating NUL; 0 when it is missing, does not fit
// with its NUL, or the key cannot be opened. The key is created where it does not exist yet;
// a key the user may only read is still read.
int ReadSetting(const char* name, char* buffer, std::size_t size);

enum class SettingState {
    Read,       // in the buffer with its NUL
    Missing,    // not stored, too long for the buffer, or the key cannot be opened
    Unreadable, // stored, but the user may not read it or the store cannot: never to be written over
};

struct SettingRead {
    SettingState state = SettingState::Missing;
    const char* reason = ""; // for Unreadable: "access denied" or "not readable"
};

// ReadSetting that tells a missing value from one that exists and cannot be read.
SettingRead QuerySetting(const char* name, char* buffer, std::size_t size);

// Stores text (without conversion) as the value; 0 when it was not stored.
int WriteSetting(const char* name, const char* text);

} // namespace settings

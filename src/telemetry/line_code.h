// The DTMF telemetry line code shared with the sending station: each key stands for one
// hexadecimal digit, and a byte travels as two keys, low nibble first.
#pragma once

#include <cstdint>
#include <optional>

namespace telemetry {

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// The key at position i stands for HexDigits[i]: "0" to "9" and "A" to "D" for themselves,
// "*" for E and "#" for F.
inline constexpr char KeyToNibbleMap[] = "0123456789ABCD*#";

// The digit's value (0 to 15) for a keypad character; nothing for any other character.
constexpr std::optional<std::int32_t> KeyToNibble(char key)
{
    for (std::int32_t i = 0; i < 16; ++i)
        if (KeyToNibbleMap[i] == key)
            return i;
    return std::nullopt;
}

constexpr char NibbleToKey(std::int32_t nibble) { return KeyToNibbleMap[nibble & 15]; }

} // namespace telemetry

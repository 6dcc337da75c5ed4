// The settings store the receiver keeps its configuration in, with the result codes and access
// rights of the registry that the Windows build serves it with: keys below a predefined root, opened or created with
// the rights the caller needs, holding named values of 8-bit text. The key's handle is closed again after each use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Results: 0 for success, anything else an error.
inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2; // no such value
inline constexpr int ERROR_PATH_NOT_FOUND = 3; // the key cannot be reached or created
inline constexpr int ERROR_ACCESS_DENIED = 5;  // the key does not grant the rights asked for
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_MORE_DATA = 234; // the data and its terminating NUL do not fit
inline constexpr int ERROR_CANTREAD = 1012; // the value exists but cannot be read

// Access rights asked for when a key is opened.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;

enum class PredefinedKey { LocalMachine };

// An open key; only the registry that opened it knows what it holds.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
};

using RegistryKeyHandle = RegistryKey*;

class Registry {
public:
    virtual ~Registry() = default;

    // Opens the key `subkey` (levels separated by backslashes) below `root`, creating it and
    // every missing level above it first, and grants `access` or fails. Whether a missing key
    // can be created depends on the rights over the level above it, not on `access`. On
    // success *key is an open handle that closeKey releases; on failure *key is nullptr.
    virtual int createKey(PredefinedKey root, std::string_view subkey, std::uint32_t access,
                          RegistryKeyHandle* key) = 0;
    // Copies the value's data into buffer followed by a NUL, when both fit in `size` bytes;
    // otherwise the buffer is left as it was. Needs KEY_QUERY_VALUE.
    virtual int queryValue(RegistryKeyHandle key, std::string_view name, char* buffer, std::size_t size) = 0;
    // Stores `text` as a REG_SZ value, replacing any value of that name. Needs KEY_SET_VALUE.
    virtual int setStringValue(RegistryKeyHandle key, std::string_view name, std::string_view text) = 0;
    // Harmless for nullptr.
    virtual void closeKey(RegistryKeyHandle key) = 0;
};

// The system's own store: the file-backed store at DefaultRegistryRoot() on Linux, the
// registry on Windows.
Registry& SystemRegistry();

// The registry in use: the system's store unless another has been installed; nullptr brings
// it back. Installing is done while no other thread
// uses the registry.
void InstallRegistry(Registry* registry);
Registry& CurrentRegistry();

} // namespace platform

// The system's own registry store, in a place of the test's own that is removed afterwards:
// the file store in a scratch directory on Linux, a key of its own below HKEY_LOCAL_MACHINE on
// Windows.
#pragma once

#include "platform/registry/registry.h"

#include <cstddef>
#include <string_view>

#ifdef _WIN32
#include "platform/registry/win32/windows_registry.h"

#include <windows.h>
#include <random>
#include <string>

class SystemStoreForTests {
public:
    SystemStoreForTests() : under_("Software\\KorvaleTests\\" + std::to_string(std::random_device()())), store_(under_)
    {
    }
    ~SystemStoreForTests() { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, under_.c_str()); }
    SystemStoreForTests(const SystemStoreForTests&) = delete;
    SystemStoreForTests& operator=(const SystemStoreForTests&) = delete;

    platform::Registry& registry() { return store_; }
    std::size_t openKeys() const { return store_.openKeyCount(); }
    bool keyExists(std::string_view subkey) const
    {
        HKEY key = nullptr;
        const std::string path = under_ + "\\" + std::string(subkey);
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(key);
        return true;
    }

private:
    std::string under_;
    platform::WindowsRegistry store_;
};
#else
#include "platform/registry/file_registry.h"
#include "platform/registry/registry_keys.h"
#include "support/scratch_directory.h"

class SystemStoreForTests {
public:
    platform::Registry& registry() { return store_; }
    std::size_t openKeys() const { return store_.openKeyCount(); }
    bool keyExists(std::string_view subkey) const
    {
        std::filesystem::path directory = scratch_.path() / "HKEY_LOCAL_MACHINE";
        const auto levels = platform::SplitKeyPath(subkey);
        for (const std::string& level : levels.value())
            directory /= level;
        return std::filesystem::is_directory(directory);
    }

private:
    ScratchDirectory scratch_;
    platform::FileRegistry store_{scratch_.path()};
};
#endif

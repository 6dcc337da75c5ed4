#include "platform/registry/win32/windows_registry.h"

#include "platform/core/win32/wide_text.h"

#include <vector>
// After our headers: the system's macros share the names (and the values) of our constants,
// so from here on the system's spelling is the one in use.
#include <windows.h>

namespace platform {

namespace {

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A value's data as the receiver's bytes: texts in Windows-1252 without their terminating
// NUL, anything else as it is stored.
std::string ValueBytes(DWORD type, const std::vector<BYTE>& data)
{
    if (!IsText(type))
        return std::string(data.begin(), data.end());
    const auto* text = reinterpret_cast<const wchar_t*>(data.data());
    std::size_t length = data.size() / sizeof(wchar_t);
    if (length > 0 && text[length - 1] == L'\0')
        --length;
    return Windows1252FromWide(std::wstring_view(text, length));
}

} // namespace

struct WindowsRegistry::Key final : RegistryKey {
    HKEY handle = nullptr;
    ~Key() override
    {
        if (handle)
            ::RegCloseKey(handle);
    }
};

WindowsRegistry::WindowsRegistry(std::string under) : under_(std::move(under)) {}
WindowsRegistry::~WindowsRegistry() = default;

int WindowsRegistry::createKey(PredefinedKey, std::string_view subkey, std::uint32_t access, RegistryKeyHandle* key)
{
    *key = nullptr;
    if (!SplitKeyPath(subkey))
        return ERROR_INVALID_PARAMETER;
    auto opened = std::make_unique<Key>();
    const std::string path = under_.empty() ? std::string(subkey) : under_ + "\\" + std::string(subkey);
    // Our access rights have the numbers of the system's KEY_QUERY_VALUE and KEY_SET_VALUE.
    const LONG result =
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, WideFromWindows1252(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          static_cast<REGSAM>(access), nullptr, &opened->handle, nullptr);
    if (result != ERROR_SUCCESS) {
        opened->handle = nullptr;
        return static_cast<int>(result);
    }
    *key = keys_.add(std::move(opened));
    return ERROR_SUCCESS;
}

int WindowsRegistry::queryValue(RegistryKeyHandle handle, std::string_view name, char* buffer, std::size_t size)
{
    const Key* key = keys_.find(handle);
    if (!key || !IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    const std::wstring wideName = WideFromWindows1252(name);
    DWORD type = 0;
    DWORD bytes = 0;
    LONG result = ::RegQueryValueExW(key->handle, wideName.c_str(), nullptr, &type, nullptr, &bytes);
    if (result != ERROR_SUCCESS)
        return static_cast<int>(result);
    std::vector<BYTE> data(bytes);
    result = ::RegQueryValueExW(key->handle, wideName.c_str(), nullptr, &type, data.data(), &bytes);
    if (result != ERROR_SUCCESS)
        return static_cast<int>(result);
    data.resize(bytes);
    const std::string value = ValueBytes(type, data);
    if (value.size() >= size)
        return ERROR_MORE_DATA;
    value.copy(buffer, value.size());
    buffer[value.size()] = '\0';
    return ERROR_SUCCESS;
}

int WindowsRegistry::setStringValue(RegistryKeyHandle handle, std::string_view name, std::string_view text)
{
    const Key* key = keys_.find(handle);
    if (!key || !IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    const std::wstring data = WideFromWindows1252(text);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return static_cast<int>(::RegSetValueExW(key->handle, WideFromWindows1252(name).c_str(), 0, REG_SZ,
                                             reinterpret_cast<const BYTE*>(data.c_str()), bytes));
}

void WindowsRegistry::closeKey(RegistryKeyHandle handle) { keys_.close(handle); }

Registry& SystemRegistry()
{
    static WindowsRegistry registry;
    return registry;
}

} // namespace platform

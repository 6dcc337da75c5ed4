// The receiver's settings in the system's registry (HKEY_LOCAL_MACHINE\Software\Brellmoor\KORVALE),
// as a test stores one before it runs a program: the text as UTF-16, whatever the system's code
// page can show.
#pragma once

#include <string>

// The system's headers last, after every header of ours.
#include <windows.h>

inline bool StoreSystemSetting(const wchar_t* name, const std::wstring& text)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Brellmoor\\KORVALE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LSTATUS stored = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return stored == ERROR_SUCCESS;
}

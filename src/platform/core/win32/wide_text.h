// The system's wide-character strings (UTF-16 in wchar_t, 16 bits on Windows) from and to the
// receiver's texts: Windows-1252 bytes at run time, UTF-8 in the templates.
#pragma once

#include "platform/core/text_encoding.h"

#include <string>
#include <string_view>

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide-character calls take UTF-16");

inline std::wstring WideFromUtf16(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::wstring WideFromWindows1252(std::string_view bytes) { return WideFromUtf16(Windows1252ToUtf16(bytes)); }

inline std::wstring WideFromUtf8(std::string_view utf8) { return WideFromUtf16(Utf8ToUtf16(utf8)); }

inline std::string Windows1252FromWide(std::wstring_view text)
{
    return Utf16ToWindows1252(std::u16string(text.begin(), text.end()));
}

} // namespace platform

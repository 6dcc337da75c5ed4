// Windows-1252, the 8-bit code page of the receiver's texts, to and from UTF-8 and UTF-16, for
// the edges where text meets Unicode (widgets, terminals, the system's wide-character calls). Every byte has a code
// point (the five bytes the code page leaves unassigned map to the C1 controls of the same number), so bytes survive a
// round trip; a code point the code page cannot hold becomes '?'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

char32_t Windows1252ToCodePoint(unsigned char byte);
// -1 when the code page has no byte for the code point.
int CodePointToWindows1252(char32_t codePoint);

std::string Windows1252ToUtf8(std::string_view bytes);
// Malformed UTF-8 sequences become '?', one for each byte that cannot start a sequence.
std::string Utf8ToWindows1252(std::string_view utf8);

std::u16string Windows1252ToUtf16(std::string_view bytes);
// UTF-16 as the Windows W functions give it. One '?' for every code point the code page lacks:
// a surrogate pair is one code point, and an unpaired surrogate is one of them.
std::string Utf16ToWindows1252(std::u16string_view text);
// Malformed UTF-8 sequences become U+FFFD, one for each byte that cannot start a sequence.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 as the Windows W functions give it (a command line, a file name); an unpaired
// surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The code points of UTF-8 text; nothing when it holds a malformed sequence.
std::optional<std::u32string> Utf8CodePoints(std::string_view utf8);

// Bytes of unknown origin (a field read from a file, a stored setting) in double quotes, as a
// message shows them wherever it goes (a message box, a terminal): printable ASCII as it is,
// every other byte as \xNN.
std::string QuotedBytes(std::string_view bytes);

} // namespace platform

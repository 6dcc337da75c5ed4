#include "platform/core/text_encoding.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(TextEncoding, DegreeSignTravelsBothWays)
{
    EXPECT_EQ(platform::Windows1252ToUtf8("\xB0"
                                          "C"),
              "°C");
    EXPECT_EQ(platform::Utf8ToWindows1252("°C"),
              "\xB0"
              "C");
}

TEST(TextEncoding, TheHighControlRangeIsNotLatin1)
{
    EXPECT_EQ(platform::Windows1252ToCodePoint(0x80), U'€');
    EXPECT_EQ(platform::Windows1252ToCodePoint(0x9F), U'Ÿ');
    EXPECT_EQ(platform::Windows1252ToCodePoint(0x81), U'\u0081');
    EXPECT_EQ(platform::CodePointToWindows1252(U'€'), 0x80);
    EXPECT_EQ(platform::CodePointToWindows1252(U'\u0080'), -1);
}

TEST(TextEncoding, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    EXPECT_EQ(platform::Utf8ToWindows1252(platform::Windows1252ToUtf8(all)), all);
}

TEST(TextEncoding, WhatTheCodePageCannotHoldBecomesAQuestionMark)
{
    struct Case {
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"声卡设备", "????"},
        {"名称 1", "?? 1"},
        {"\xFF"
         "A",
         "?A"},                    // a byte that starts no sequence
        {"\xE4\xB8", "??"},        // a sequence cut short
        {"\xC0\xAF", "??"},        // an overlong form
        {"\xED\xA0\x80", "???"},   // a surrogate
        {"\xF0\x9F\x98\x80", "?"}, // beyond the basic plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8ToWindows1252(c.utf8), c.expected) << c.utf8;
}

TEST(TextEncoding, Utf16BecomesOneByteForEachCharacter)
{
    struct Case {
        std::u16string utf16;
        std::string expected;
    };
    const Case cases[] = {
        {u"Mikrofon (USB)", "Mikrofon (USB)"},
        {u"Entr\u00E9e ligne \u20AC",
         "Entr\xE9"
         "e ligne \x80"},
        {u"\u58F0\u5361", "??"},
        {u"\U0001F600!", "?!"}, // a surrogate pair is one character
        {u"\xD800"
         u"A",
         "?A"},                              // an unpaired high surrogate
        {std::u16string(1, u'\xDC00'), "?"}, // an unpaired low surrogate
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf16ToWindows1252(c.utf16), c.expected) << c.expected;
}

TEST(TextEncoding, Utf16CarriesTheCodePageAndTemplateTexts)
{
    EXPECT_EQ(platform::Windows1252ToUtf16("\xB0"
                                           "C\x80\x81"),
              u"°C€\u0081");
    EXPECT_EQ(platform::Utf16ToWindows1252(u"°C€\u0081"),
              "\xB0"
              "C\x80\x81");
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    EXPECT_EQ(platform::Utf16ToWindows1252(platform::Windows1252ToUtf16(all)), all);

    EXPECT_EQ(platform::Utf8ToUtf16("名称 1"), u"名称 1");
    EXPECT_EQ(platform::Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600"); // a surrogate pair
    EXPECT_EQ(platform::Utf8ToUtf16("\xFF"
                                    "A\xE4\xB8"),
              u"\uFFFDA\uFFFD\uFFFD");
}

TEST(TextEncoding, Utf16TheCodePageCannotHoldBecomesOneQuestionMarkPerCodePoint)
{
    EXPECT_EQ(platform::Utf16ToWindows1252(u"€ 单"), "\x80 ?");
    EXPECT_EQ(platform::Utf16ToWindows1252(u"\U0001F600!"), "?!");
    EXPECT_EQ(platform::Utf16ToWindows1252(std::u16string{u'a', char16_t(0xD800)}),
              "a?"); // a high surrogate at the end
    EXPECT_EQ(platform::Utf16ToWindows1252(std::u16string{char16_t(0xDC00), u'b'}), "?b"); // a low one alone
}

} // namespace

// The system's wide texts (a command line, a file name) to UTF-8: every length of sequence, a
// surrogate pair as one code point, an unpaired surrogate as U+FFFD.
TEST(TextEncoding, Utf16BecomesUtf8OfEveryLength)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::u16string, std::string> cases[] = {
        {u"A", "A"},
        {u"\u00B0C",
         "\xC2\xB0"
         "C"},
        {u"\u6E29\u5EA6", "\xE6\xB8\xA9\xE5\xBA\xA6"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string{u'a', char16_t(0xD800)}, "a" + replacement},
        {std::u16string{char16_t(0xDC00), u'b'}, replacement + "b"},
    };
    for (const auto& [wide, utf8] : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(wide), utf8);
        if (utf8.find(replacement) == std::string::npos) {
            EXPECT_EQ(platform::Utf8ToUtf16(utf8), wide) << "and back";
        }
    }
}

TEST(TextEncoding, Utf8CodePointsAreReadOnlyFromWellFormedText)
{
    EXPECT_EQ(platform::Utf8CodePoints("a\xC2\xB0\xEF\xBF\xBD\xF0\x9F\x93\xA1"),
              std::u32string(U"a\u00B0\uFFFD\U0001F4E1"))
        << "U+FFFD itself is a code point like any other";
    EXPECT_EQ(platform::Utf8CodePoints(""), std::u32string());
    for (const char* malformed : {"\xB0", "a\xC2", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(platform::Utf8CodePoints(malformed).has_value()) << malformed;
}

TEST(TextEncoding, QuotedBytesShowAllButPrintableAsciiAsHex)
{
    const struct {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"abc", "\"abc\""},
        {"", "\"\""},
        {"1.5\n", "\"1.5\\x0A\""},
        {"\x1B[2J", "\"\\x1B[2J\""},
        {"\xB0"
         "C",
         "\"\\xB0C\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"~\x7F", "\"~\\x7F\""},
        {"20\xFF", "\"20\\xFF\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::QuotedBytes(c.bytes), c.shown) << c.shown;
}

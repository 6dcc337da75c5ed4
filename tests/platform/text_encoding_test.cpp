#include "platform/text_encoding.h"

#include <gtest/gtest.h>

using platform::Cp1252ToUtf8;
using platform::Utf8ToCp1252;

TEST(TextEncoding, Windows1252ToUtf8AndBack)
{
    const struct {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"\xB0" "C", "\xC2\xB0" "C"},            // the default units of the first parameter
        {"dBm", "dBm"},
        {"\x80 5", "\xE2\x82\xAC 5"},             // euro sign
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},         // Y diaeresis, y diaeresis
        {"\x81", "\xC2\x81"},                     // unassigned: its C1 control
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(TextEncoding, WhatWindows1252CannotHoldBecomesAQuestionMark)
{
    EXPECT_EQ(Utf8ToCp1252("\xE5\x8F\x82\xE6\x95\xB0"), "??");   // two CJK characters
    EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x93\xA1" "b"), "a?b");      // outside the BMP
    EXPECT_EQ(Utf8ToCp1252("\xC3"), "?");                         // cut short
    EXPECT_EQ(Utf8ToCp1252("\xFF" "x"), "?x");                    // not UTF-8 at all
}

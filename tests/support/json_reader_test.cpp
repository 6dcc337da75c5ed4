#include "support/json_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonReader, ReadsEveryKindOfValueIntoATree)
{
    std::string error;
    const auto value = ReadJson(R"( {"a":[1,-2.5e1,true,false,null],"b":"x\"\u00b0\ud83d\ude00","c":{}} )", error);
    ASSERT_TRUE(value) << error;
    ASSERT_EQ(value->type, JsonValue::Type::Object);
    EXPECT_EQ(value->keys, (std::vector<std::string>{"a", "b", "c"}));
    const JsonValue* a = value->find("a");
    ASSERT_TRUE(a && a->type == JsonValue::Type::Array && a->items.size() == 5);
    EXPECT_EQ(a->items[0].number, 1.0);
    EXPECT_EQ(a->items[1].number, -25.0);
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[3].type, JsonValue::Type::Boolean);
    EXPECT_EQ(a->items[4].type, JsonValue::Type::Null);
    EXPECT_EQ(value->find("b")->text, "x\"\xC2\xB0\xF0\x9F\x98\x80");
    EXPECT_EQ(value->find("c")->type, JsonValue::Type::Object);
    EXPECT_EQ(value->find("d"), nullptr);
}

TEST(JsonReader, RefusesWhatIsNotJson)
{
    for (const char* text :
         {"", "{", "{\"a\" 1}", "{a:1}", "[1,]", "01x", "1.", "\"\x01\"", "\"\\q\"", "{} {}", "tru", "\"open"}) {
        std::string error;
        EXPECT_FALSE(ReadJson(text, error)) << text;
        EXPECT_NE(error, "") << text;
    }
}

} // namespace

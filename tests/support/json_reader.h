// A small JSON reader for tests that check what the programs publish or print: a value as a
// tree (objects keep their members in order), or nothing with the reason and the offset where
// the text stops being JSON. Strict: one value, whitespace around it, nothing more.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text{};              // String: UTF-8
    std::vector<JsonValue> items{};  // Array's items; Object's values
    std::vector<std::string> keys{}; // Object's keys, one per value

    // The member under `key` of an object; nullptr when there is none (or this is no object).
    const JsonValue* find(std::string_view key) const;
};

std::optional<JsonValue> ReadJson(std::string_view text, std::string& error);

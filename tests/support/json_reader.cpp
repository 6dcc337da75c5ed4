#include "support/json_reader.h"

#include <charconv>
#include <cstdint>

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document(std::string& error)
    {
        std::optional<JsonValue> value = this->value();
        skipSpace();
        if (value && at_ != text_.size())
            fail("text after the value");
        if (!failure_.empty()) {
            error = failure_ + " at offset " + std::to_string(at_);
            return std::nullopt;
        }
        return value;
    }

private:
    std::optional<JsonValue> value()
    {
        skipSpace();
        if (at_ >= text_.size())
            return fail("the text ends where a value belongs");
        const char c = text_[at_];
        if (c == '{')
            return object();
        if (c == '[')
            return array();
        if (c == '"') {
            JsonValue value{JsonValue::Type::String};
            if (!string(value.text))
                return std::nullopt;
            return value;
        }
        if (word("true"))
            return JsonValue{JsonValue::Type::Boolean, true};
        if (word("false"))
            return JsonValue{JsonValue::Type::Boolean, false};
        if (word("null"))
            return JsonValue{JsonValue::Type::Null};
        return number();
    }

    std::optional<JsonValue> object()
    {
        JsonValue object{JsonValue::Type::Object};
        ++at_;
        if (skipSpace(); take('}'))
            return object;
        do {
            skipSpace();
            std::string key;
            if (at_ >= text_.size() || text_[at_] != '"' || !string(key))
                return fail("an object's key is not a string");
            if (skipSpace(); !take(':'))
                return fail("\":\" is missing after a key");
            std::optional<JsonValue> member = value();
            if (!member)
                return std::nullopt;
            object.keys.push_back(std::move(key));
            object.items.push_back(std::move(*member));
            skipSpace();
        } while (take(','));
        if (!take('}'))
            return fail("\",\" or \"}\" is missing in an object");
        return object;
    }

    std::optional<JsonValue> array()
    {
        JsonValue array{JsonValue::Type::Array};
        ++at_;
        if (skipSpace(); take(']'))
            return array;
        do {
            std::optional<JsonValue> item = value();
            if (!item)
                return std::nullopt;
            array.items.push_back(std::move(*item));
            skipSpace();
        } while (take(','));
        if (!take(']'))
            return fail("\",\" or \"]\" is missing in an array");
        return array;
    }

    bool string(std::string& text)
    {
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c < 0x20)
                return refuse("a control character in a string");
            if (c != '\\') {
                text += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size())
                break;
            const char escape = text_[at_++];
            const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t i = simple.find(escape); i != std::string_view::npos)
                text += meant[i];
            else if (escape != 'u' || !codePoint(text))
                return refuse("a bad escape in a string");
        }
        if (!take('"'))
            return refuse("a string has no end");
        return true;
    }

    // After "\u": four hex digits, a surrogate pair's two halves as one code point, into UTF-8.
    bool codePoint(std::string& text)
    {
        std::uint32_t c = 0;
        if (!hex4(c))
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        return true;
    }

    bool hex4(std::uint32_t& value)
    {
        if (text_.size() - at_ < 4)
            return false;
        const char* first = text_.data() + at_;
        const auto [end, ec] = std::from_chars(first, first + 4, value, 16);
        if (ec != std::errc() || end != first + 4)
            return false;
        at_ += 4;
        return true;
    }

    // JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::optional<JsonValue> number()
    {
        const std::size_t start = at_;
        take('-');
        if (!take('0') && !digits())
            return fail("not a JSON value");
        if (take('.') && !digits())
            return fail("a number lacks digits after \".\"");
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (!digits())
                return fail("a number lacks its exponent's digits");
        }
        JsonValue value{JsonValue::Type::Number};
        const char* first = text_.data() + start;
        std::from_chars(first, text_.data() + at_, value.number);
        return value;
    }

    bool digits()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        return at_ > start;
    }

    bool word(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool take(char c)
    {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    void skipSpace()
    {
        while (at_ < text_.size() && std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }

    std::nullopt_t fail(const std::string& why)
    {
        if (failure_.empty())
            failure_ = why;
        return std::nullopt;
    }

    bool refuse(const std::string& why)
    {
        fail(why);
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string failure_;
};

} // namespace

const JsonValue* JsonValue::find(std::string_view key) const
{
    if (type != Type::Object)
        return nullptr;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return &items[i];
    return nullptr;
}

std::optional<JsonValue> ReadJson(std::string_view text, std::string& error) { return Reader(text).document(error); }

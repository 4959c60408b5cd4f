// One JSON object written on one line, keys in the order they are added, so
// that a program reading the output can rely on the same order every time.
// Strings are escaped for any bytes: quotes, backslash and control bytes get
// their escapes, and a byte that is not part of valid UTF-8 becomes U+FFFD
// ("\ufffd"), so the line is always valid JSON whatever the reader sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace swipe {

// Appends text as a JSON string literal (with its quotes).
void AppendJsonString(std::string& out, std::string_view text);

class JsonLine {
public:
    JsonLine& Text(std::string_view key, std::string_view value);
    JsonLine& Number(std::string_view key, std::int64_t value);
    JsonLine& Boolean(std::string_view key, bool value);
    JsonLine& Null(std::string_view key);
    // A value already written as JSON (a nested object or an array).
    JsonLine& Raw(std::string_view key, std::string_view json);

    // The object, "{...}", without a line end.
    std::string Json() const { return body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_ = "{";
};

// A JSON array of the given values already written as JSON.
std::string JsonArray(std::span<const std::string> values);

}  // namespace swipe

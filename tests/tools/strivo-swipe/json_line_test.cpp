// JSON lines: escaping of any bytes into a valid JSON string, and keys kept
// in the order they were added.
#include "strivo-swipe/json_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JsonLineTest, EscapesEveryByteIntoValidJson)
{
    struct Row {
        const char* what;
        std::string in;
        std::string out;  // the literal, with its quotes
    };
    const std::vector<Row> rows = {
        {"plain text", "B4111^DOE/JOHN^", R"("B4111^DOE/JOHN^")"},
        {"empty", "", R"("")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other control bytes", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"DEL", "\x7f", R"("\u007f")"},
        {"slash stays", "a/b", R"("a/b")"},
        {"valid UTF-8 stays", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\xb3", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x92\xb3\""},
        {"stray continuation byte", "a\x80z", R"("a\ufffdz")"},
        {"byte never in UTF-8", "\xff\xfe", R"("\ufffd\ufffd")"},
        {"overlong slash", "\xc0\xaf", R"("\ufffd\ufffd")"},
        {"overlong three bytes", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
        {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"sequence cut short at the end", "ok\xe2\x82", R"("ok\ufffd\ufffd")"},
        {"sequence cut by ASCII", "\xe2\x82z", R"("\ufffd\ufffdz")"},
    };
    for (const Row& row : rows) {
        std::string out;
        swipe::AppendJsonString(out, row.in);
        EXPECT_EQ(out, row.out) << row.what;
    }
}

TEST(JsonLineTest, KeepsKeysInTheOrderAdded)
{
    swipe::JsonLine inner;
    inner.Number("track", 1).Text("name", "OPOS_EMSR_START");
    const std::vector<std::string> items = {inner.Json(), "{}"};
    swipe::JsonLine line;
    line.Text("z", "last letter first")
        .Number("n", -2147483648LL)
        .Boolean("yes", true)
        .Boolean("no", false)
        .Null("nothing")
        .Raw("list", swipe::JsonArray(items))
        .Raw("empty", swipe::JsonArray({}))
        .Text("a\"key", "x");
    EXPECT_EQ(line.Json(), R"({"z":"last letter first","n":-2147483648,"yes":true,"no":false,"nothing":null,)"
                           R"("list":[{"track":1,"name":"OPOS_EMSR_START"},{}],"empty":[],"a\"key":"x"})");
    EXPECT_EQ(swipe::JsonLine().Json(), "{}");
}

}  // namespace

#include "engine/web/UrlUtil.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
TEST(UrlUtil, UrlEncode)
{
    const struct
    {
        std::string mText;
        const char* mEncoded;
    } cases[] = {
        {"a b.c-d", "a%20b%2Ec%2Dd"},
        {"AZaz09_*!'()", "AZaz09_*!'()"},
        {"$&+,/:;=?@\"<>#%{}|\\^~[]`",
         "%24%26%2B%2C%2F%3A%3B%3D%3F%40%22%3C%3E%23%25%7B%7D%7C%5C%5E%7E%5B%5D%60"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string("a\0&b", 4), "a%00%26b"},
        {"line\r\nfeed", "line%0D%0Afeed"},
        {"", ""},
    };
    for (const auto& test : cases)
    {
        std::string out = "replaced";
        fUrlEncode(test.mText, out);
        EXPECT_EQ(out, test.mEncoded);
    }
    std::string out;
    fUrlEncode("x y", out);
    EXPECT_EQ(out, "x%20y");
    fUrlEncode("x y&z", 3, out);
    EXPECT_EQ(out, "x%20y");
}

TEST(UrlUtil, Hex)
{
    const u8 bytes[] = {0, 171};
    std::string text = "=";
    fToHex(bytes, 2, text);
    EXPECT_EQ(text, "=00AB");

    tGrowableArray<u8> decoded;
    fFromHex("00ab", 4, decoded);
    ASSERT_EQ(decoded.fCount(), 2u);
    EXPECT_EQ(decoded[0], 0);
    EXPECT_EQ(decoded[1], 171);
    fFromHex("abc", 3, decoded);
    EXPECT_EQ(decoded.fCount(), 2u) << "odd length";
    fFromHex("0g", 2, decoded);
    EXPECT_EQ(decoded.fCount(), 2u) << "not a hex digit";
    fFromHex("", 0, decoded);
    EXPECT_EQ(decoded.fCount(), 0u);
}

TEST(UrlUtil, ParseUrl)
{
    const struct
    {
        const char* mUrl;
        bool mParsed;
        const char* mHost;
        u32 mPort;
        u32 mSecure;
    } cases[] = {
        {"http://h:8080/path?q=1", true, "h", 8080, 0},
        {"HTTPS://[2001:db8::1]/x", true, "2001:db8::1", 443, 1},
        {"https://api.example.com", true, "api.example.com", 443, 1},
        {"http://[::1]:81", true, "::1", 81, 0},
        {"example.com", true, "example.com", 0, 0},
        {"example.com:+90/x", true, "example.com", 90, 0},
        {"ftp://h/", false, "", 0, 0},
        {"http://h:/x", false, "", 0, 0},
        {"http://h:80a", false, "", 0, 0},
        {"http://h:-1", false, "", 0, 0},
        {"http://h:99999999999", false, "", 0, 0},
        {"http://[::1", false, "", 0, 0},
        {"http://[::1]x", false, "", 0, 0},
    };
    for (const auto& test : cases)
    {
        tUrlHost host;
        host.mPort = 7;
        EXPECT_EQ(fParseUrl(tStringPtr(test.mUrl), host), test.mParsed) << test.mUrl;
        if (test.mParsed)
        {
            EXPECT_EQ(host.mHost.fView(), test.mHost) << test.mUrl;
            EXPECT_EQ(host.mPort, test.mPort) << test.mUrl;
            EXPECT_EQ(host.mSecure, test.mSecure) << test.mUrl;
        }
        else
        {
            EXPECT_EQ(host.mPort, 7u) << "untouched: " << test.mUrl;
        }
    }
}

template <typename tChar>
void fExpectHeaderLines(const tChar* text)
{
    using tString = std::basic_string<tChar>;
    const tChar* cursor = text;
    tTextSpan<tChar> name;
    tTextSpan<tChar> value;
    ASSERT_TRUE(fNextHeaderLine(&cursor, name, value));
    EXPECT_EQ(tString(name.mText, name.mLength), tString(1, 'A'));
    EXPECT_EQ(tString(value.mText, value.mLength), (tString{'x', ' ', 'y'}));
    EXPECT_FALSE(fNextHeaderLine(&cursor, name, value)) << "a line without a colon";
    EXPECT_FALSE(fNextHeaderLine(&cursor, name, value)) << "an empty name";
    ASSERT_TRUE(fNextHeaderLine(&cursor, name, value));
    EXPECT_EQ(tString(name.mText, name.mLength), (tString{'B', 'b'}));
    EXPECT_EQ(value.mLength, 0u);
    EXPECT_FALSE(fNextHeaderLine(&cursor, name, value));
    EXPECT_EQ(cursor, nullptr);
    EXPECT_FALSE(fNextHeaderLine(&cursor, name, value));
}

TEST(UrlUtil, NextHeaderLine)
{
    fExpectHeaderLines("A \t:  x y \t\r\nno colon\r\n : v\r\n\r\nBb:\n  \r\n");
    fExpectHeaderLines(u"A \t:  x y \t\r\nno colon\r\n : v\r\n\r\nBb:\n  \r\n");
}
} // namespace
} // namespace Ekr

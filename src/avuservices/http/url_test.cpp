#include "avuservices/http/certificateNames.hpp"
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/proxyRequest.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/http/websocketFrames.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

TEST(URLInfo, ParseSplitsEveryPart)
{
    struct Case
    {
        const char* url;
        std::vector<std::string> fields; // scheme, user, password, host, path, params, query, fragment
        int32_t port;
    };
    const Case cases[] = {
        {"https://bob:pw@api.example.com:8443/v1/items;type=a?x=1&y=2#frag?not-query",
         {"https", "bob", "pw", "api.example.com", "v1/items", "type=a", "x=1&y=2", "frag?not-query"},
         8443},
        // No "://": "http" and the whole text is location and path.
        {"example.com/a/b", {"http", "", "", "example.com", "a/b", "", "", ""}, 0},
        // Nothing after "://": "http", the old scheme becomes the host and the path is what
        // follows the first "/".
        {"ftp://", {"http", "", "", "ftp", "/", "", "", ""}, 0},
        // A user without ":" has no password; a non-numeric port is 0.
        {"ws://carol@host:abc/", {"ws", "carol", "", "host", "", "", "", ""}, 0},
        // A "?" inside the parameters is a query mark; ";" after "?" stays in the query.
        {"http://h/p?q;r", {"http", "", "", "h", "p", "", "q;r", ""}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const URLInfo url{String(c.url)};
        const std::vector<std::string> fields = {text(url.scheme), text(url.userName), text(url.password),
                                                 text(url.host),   text(url.path),     text(url.parameters),
                                                 text(url.query),  text(url.fragment)};
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(url.port, c.port);
    }
    EXPECT_EQ(text(URLInfo(String("https://bob:pw@h:1/p;a?b#c")).toString()), "https://bob:pw@h:1/p;a?b#c");
}

TEST(UrlCoding, EncodeAndDecode)
{
    EXPECT_EQ(text(urlEncode("aZ09-._~")), "aZ09-._~");
    EXPECT_EQ(text(urlEncode("a b/c")), "a%20b%2Fc");
    EXPECT_EQ(text(urlEncode("\xC3\xA9")), "%E9"); // U+00E9 is one Latin-1 byte
    EXPECT_EQ(text(urlEncode("\xC4\x80")), "%23"); // U+0100 has no Latin-1 form: "#"
    // Outside text in a path or a query: every UTF-8 byte, a zero byte included; GUIDs unchanged.
    EXPECT_EQ(text(percentEncode("9c9c9c9c-1111-2222-3333-444444444444")),
              "9c9c9c9c-1111-2222-3333-444444444444");
    EXPECT_EQ(text(percentEncode("../a?b=c&d,e#f")), "..%2Fa%3Fb%3Dc%26d%2Ce%23f");
    EXPECT_EQ(text(percentEncode("\xC4\x80")), "%C4%80");
    EXPECT_EQ(text(percentEncode(String("a\0b", 3))), "a%00b");
    EXPECT_EQ(text(percentEncode("..")), "%2E%2E");
    EXPECT_EQ(text(percentEncode(".")), "%2E");
    EXPECT_EQ(text(percentEncode("...")), "...");
    EXPECT_EQ(text(urlDecode("%41%62c")), "Abc");
    EXPECT_EQ(text(urlDecode("a+b%2")), "a+b%2");  // "+" stays; a "%" with one character left stays
    EXPECT_EQ(text(urlDecode("%e9")), "\xC3\xA9"); // lower-case digits, the byte read as Latin-1

    LibraryScope library;
    AssertRecorder asserts;
    EXPECT_EQ(text(urlDecode("%G1x")), "\x01x");
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(library.lines().contains("Invalid character inside escape expression"));
}

TEST(ProxyRequest, ConnectTextWithAndWithoutCredentials)
{
    const String url("wss://push.example.com/socket/v2");
    EXPECT_EQ(text(buildProxyConnectRequest(ProxyInfo("proxy", 3128, "", ""), url, 443)),
              "CONNECT push.example.com:443 HTTP/1.1\r\n"
              "Host: push.example.com\r\n"
              "Proxy-Connection: keep-alive\r\n"
              "Connection: keep-alive\r\n"
              "\r\n");
    const String withUser = buildProxyConnectRequest(ProxyInfo("proxy", 3128, "alice", "s3cret"), url, 443);
    EXPECT_EQ(text(withUser), "CONNECT push.example.com:443 HTTP/1.1\r\n"
                              "Host: push.example.com\r\n"
                              "Proxy-Connection: keep-alive\r\n"
                              "Connection: keep-alive\r\n"
                              "Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n"
                              "\r\n");
    // The credentials are the Latin-1 bytes of user ":" password.
    EXPECT_EQ(text(ProxyInfo("p", 1, "jos\xC3\xA9", "p").getAuthorizationHeader()),
              "Proxy-Authorization: Basic am9z6Tpw");

    const std::string masked = text(maskProxyConnectRequest(withUser));
    EXPECT_EQ(masked.find("YWxp"), std::string::npos);
    EXPECT_NE(masked.find("Proxy-Authorization: ***\r\n\r\n"), std::string::npos);
}

TEST(WebsocketFrames, NamesMaskingAndStates)
{
    EXPECT_EQ(getWebsocketControlFrameFromName("PONG"), 10);
    EXPECT_EQ(getWebsocketControlFrameFromName("INVALID_FRAME"), 255);
    EXPECT_EQ(getWebsocketControlFrameFromName("pong"), 0);
    EXPECT_EQ(getWebsocketDataFrameFromName("CustomFrame_5"), 7);
    EXPECT_EQ(getWebsocketDataFrameFromName("Close"), 0);

    uint8_t payload[] = {'H', 'e', 'l', 'l', 'o'};
    const uint32_t key = 0x04030201u; // bytes 01 02 03 04 in memory on this platform
    EXPECT_EQ(maskWebsocketPayload(payload, sizeof payload, key), 5u);
    const uint8_t maskedBytes[] = {'H' ^ 1, 'e' ^ 2, 'l' ^ 3, 'l' ^ 4, 'o' ^ 1};
    EXPECT_EQ(0, std::memcmp(payload, maskedBytes, sizeof payload));
    maskWebsocketPayload(payload, sizeof payload, key);
    EXPECT_EQ(0, std::memcmp(payload, "Hello", 5));

    EXPECT_EQ(text(getStreamBufferStateName(2)), "Waiting pop");
    EXPECT_EQ(text(getStreamBufferStateName(3)), "Unknown");
}

TEST(HttpHeader, ContentLengthAndTextSize)
{
    HttpHeader header;
    EXPECT_EQ(header.getByteSize(), 0u);
    EXPECT_EQ(header.getContentLength(), -1);
    header.setValue("A", "b");
    EXPECT_EQ(header.getByteSize(), 4u);
    header.setValue("Content-Length", "");
    EXPECT_EQ(header.getContentLength(), -1);
    header.setValue("content-length", "1234");
    EXPECT_EQ(header.getContentLength(), 1234);
    header.setValue("Content-Length", "many");
    EXPECT_EQ(header.getContentLength(), 0);
}

TEST(CertificateNames, MatchingAndVerifyErrors)
{
    EXPECT_TRUE(isCertificateNameMatch("* example.com", "WWW.EXAMPLE.COM"));
    EXPECT_TRUE(isCertificateNameMatch("WWW.EXAMPLE.COM", "* example.com"));
    EXPECT_FALSE(isCertificateNameMatch("", "example.com"));
    EXPECT_FALSE(isCertificateNameMatch("* ", "example.com"));
    EXPECT_FALSE(isCertificateNameMatch("example.org", "example.com"));

    const JsonReader wildcardEntry(String(R"({"HostTarget":"*.Example.com","CN":"x"})"));
    const JsonReader noTarget(String(R"({"CN":"x"})"));
    EXPECT_TRUE(isHostTargetMatch(wildcardEntry, "api.example.COM", true));
    EXPECT_FALSE(isHostTargetMatch(wildcardEntry, "api.example.com", false));
    EXPECT_FALSE(isHostTargetMatch(wildcardEntry, "example.org", true));
    EXPECT_FALSE(isHostTargetMatch(noTarget, "api.example.com", true));
    EXPECT_FALSE(isHostTargetMatch(noTarget, "", true));

    const std::pair<int32_t, int32_t> errors[] = {{144, 28}, {145, 20}, {146, 24}, {147, 10},
                                                  {148, 9},  {149, 50}, {0, 50}};
    for (const auto& [code, expected] : errors)
        EXPECT_EQ(getCertificateVerifyError(code), expected) << code;
}

} // namespace
} // namespace avuservices

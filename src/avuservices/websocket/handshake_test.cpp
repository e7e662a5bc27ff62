#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/websocket/webSocketHandshake.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

// The accept value of RFC 6455 section 4.2.2, computed with OpenSSL.
std::string handshakeAcceptFor(const std::string& key)
{
    const std::string input = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return reinterpret_cast<const char*>(encoded);
}

std::string handshakeHeaderValue(const HttpHeader& header, const char* name)
{
    const auto found = header.getEntries().find(String(name));
    return found == header.getEntries().end() ? std::string("<none>") : text(found->second);
}

TEST(WebSocketHandshakeRequestTest, RequestLineHostPortAndHeaders)
{
    LibraryScope scope;
    struct Case
    {
        const char* url;
        const char* requestLine;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"ws://example.com:8080/path?q", "GET /path?q HTTP/1.1\r\n", "example.com:8080", 8080},
        {"ws://example.com/a;p#f", "GET /a;p#f HTTP/1.1\r\n", "example.com", 80},
        {"wss://example.com/", "GET / HTTP/1.1\r\n", "example.com", 443},
        {"ws://example.com:443/x", "GET /x HTTP/1.1\r\n", "example.com", 443},
    };
    WebSocketConfig config;
    config.protocols = {String("a"), String("b")};
    HttpHeader extra;
    extra.setValue("Authorization", "Bearer secret-token");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const WebSocketHandshakeRequest request(URLInfo(String(c.url)), extra, config);
        const std::string wire = text(request.toString());
        EXPECT_EQ(wire.rfind(c.requestLine, 0), 0u);
        EXPECT_EQ(wire.substr(wire.size() - 4), "\r\n\r\n");
        EXPECT_EQ(handshakeHeaderValue(request.getHeader(), "Host"), c.host);
        EXPECT_EQ(request.getPort(), c.port);
        EXPECT_EQ(handshakeHeaderValue(request.getHeader(), "Sec-WebSocket-Version"), "13");
        EXPECT_EQ(handshakeHeaderValue(request.getHeader(), "Sec-WebSocket-Protocol"), "a,b");
        EXPECT_EQ(handshakeHeaderValue(request.getHeader(), "Sec-WebSocket-Extensions"), "<none>");
        EXPECT_EQ(handshakeHeaderValue(request.getHeader(), "Upgrade"), "websocket");
        EXPECT_NE(wire.find("Authorization: Bearer secret-token\r\n"), std::string::npos);
        const std::string logged = text(request.toString(true));
        EXPECT_EQ(logged.find("secret-token"), std::string::npos);
        EXPECT_NE(logged.find("Authorization: ***\r\n"), std::string::npos);

        const std::string key = handshakeHeaderValue(request.getHeader(), "Sec-WebSocket-Key");
        EXPECT_EQ(key.size(), 24u);
        EXPECT_EQ(text(request.getExpectedAccept()), handshakeAcceptFor(key));
    }
    // Every request draws its own key.
    const WebSocketHandshakeRequest first(URLInfo(String("ws://h/")), HttpHeader(), config);
    const WebSocketHandshakeRequest second(URLInfo(String("ws://h/")), HttpHeader(), config);
    EXPECT_NE(text(first.getExpectedAccept()), text(second.getExpectedAccept()));
}

TEST(WebSocketHandshakeResponseTest, ValidationAndEarlyFrames)
{
    LibraryScope scope;
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const std::string accept = handshakeAcceptFor(key);
    EXPECT_EQ(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo="); // RFC 6455's own example
    std::string recased = accept;
    recased[0] = 'S';
    struct Case
    {
        const char* name;
        std::string reply;
        int32_t code;
    };
    const Case cases[] = {
        {"right",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nsec-websocket-accept: " + accept +
             "\r\n\r\n",
         0},
        {"wrong", "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: AAAA\r\n\r\n", 3074},
        {"missing", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n", 3074},
        {"re-cased", "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " + recased + "\r\n\r\n",
         3074},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebSocketBuffer received(c.reply.data(), c.reply.size());
        EXPECT_EQ(findHandshakeEnd(received), c.reply.size());
        const WebSocketHandshakeResponse response(received);
        EXPECT_EQ(response.getStatusCode(), 101);
        const ErrorDetails result = response.validate(String(accept.c_str()));
        EXPECT_EQ(result.code, c.code);
        if (c.code != 0)
        {
            EXPECT_NE(text(result.message).find("Cannot validate Serial Key received from the server."),
                      std::string::npos);
        }
        EXPECT_EQ(received.getSize(), 0u);
    }

    // The right accept value under a status the HTTP table counts as no error opens nothing
    // either (other statuses fail with their HTTP error).
    for (const char* status : {"200 OK", "202 Accepted"})
    {
        SCOPED_TRACE(status);
        const std::string reply = std::string("HTTP/1.1 ") + status +
                                  "\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
        WebSocketBuffer received(reply.data(), reply.size());
        const ErrorDetails result = WebSocketHandshakeResponse(received).validate(String(accept.c_str()));
        EXPECT_EQ(result.code, 3074);
        EXPECT_NE(text(result.message).find("The server did not switch protocols."), std::string::npos);
    }

    // A reply cut in two is complete only with its empty line; a frame right after it stays.
    const std::string reply = "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
    WebSocketBuffer pieces(reply.data(), reply.size() - 3);
    EXPECT_EQ(findHandshakeEnd(pieces), 0u);
    pieces.append(reply.data() + reply.size() - 3, 3);
    pieces.append("\x81\x02hi", 4);
    const WebSocketHandshakeResponse response(pieces);
    EXPECT_EQ(response.validate(String(accept.c_str())).code, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pieces.getData()), pieces.getSize()), "\x81\x02hi");
}

TEST(WebSocketHandshakeResponseTest, RedirectsAndStatusCodes)
{
    LibraryScope scope;
    auto parse = [](const std::string& reply)
    {
        WebSocketBuffer received(reply.data(), reply.size());
        return WebSocketHandshakeResponse(received);
    };
    EXPECT_TRUE(parse("HTTP/1.1 301 Moved\r\nLocation: ws://127.0.0.2:8080/x\r\n\r\n").mustRedirect());
    EXPECT_FALSE(parse("HTTP/1.1 308 Permanent\r\nLocation: ws://127.0.0.2/x\r\n\r\n").mustRedirect());
    EXPECT_FALSE(parse("HTTP/1.1 302 Found\r\n\r\n").mustRedirect());
    EXPECT_TRUE(
        scope.lines().contains("Received a redirect http code but it contained no new url location."));
    EXPECT_NE(parse("HTTP/1.1 404 Not Found\r\n\r\n").validate(String("x")).code, 0);
    {
        AssertRecorder asserts;
        EXPECT_EQ(parse("HTTP/1.1\r\n\r\n").getStatusCode(), 0);
        EXPECT_EQ(AssertRecorder::count(), 1u);
    }

    const URLInfo plain(String("ws://127.0.0.1:8080/a"));
    const URLInfo secure(String("wss://127.0.0.1/a"));
    URLInfo next;
    const ErrorDetails followed = followWebSocketRedirect(plain, String("ws://127.0.0.2:8080/x"), 0, next);
    EXPECT_EQ(followed.code, 0);
    EXPECT_EQ(text(next.host), "127.0.0.2");
    EXPECT_EQ(followWebSocketRedirect(plain, String("ws://h/x"), kMaxWebSocketRedirects, next).code, 3074);
    EXPECT_EQ(followWebSocketRedirect(secure, String("ws://h/x"), 0, next).code, 3074);
    EXPECT_EQ(followWebSocketRedirect(secure, String("wss://h/x"), 0, next).code, 0);
    EXPECT_EQ(followWebSocketRedirect(plain, String("http://h/x"), 0, next).code, 3074);
    // A handshake with credentials stays on its origin: the scheme's own port and the host's
    // letter case make no other origin.
    const URLInfo service(String("wss://Services.Example:443/link"));
    EXPECT_EQ(followWebSocketRedirect(service, String("wss://services.example/moved"), 0, next, true).code,
              0);
    const ErrorDetails away =
        followWebSocketRedirect(service, String("wss://other.example/link"), 0, next, true);
    EXPECT_EQ(away.code, 3074);
    EXPECT_EQ(text(away.message), "Refusing to redirect a websocket connection that carries credentials from "
                                  "wss://services.example:443 to wss://other.example:443, another origin.");
    EXPECT_EQ(
        followWebSocketRedirect(service, String("wss://services.example:8443/link"), 0, next, true).code,
        3074);

    const ErrorDetails malformed = validateWebSocketURL(URLInfo(String("http://h/")));
    EXPECT_EQ(malformed.code, 3074);
    EXPECT_EQ(text(malformed.message), "URL passed to the client upon connection is malformed.");
    EXPECT_EQ(validateWebSocketURL(URLInfo(String("wss://h/"))).code, 0);
}

} // namespace
} // namespace avuservices

#pragma once

// The HTTP/1.1 upgrade exchange that opens a websocket: the request the client sends, the reply
// it parses and validates, and the checks on URLs and redirects around it.

#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"
#include "avuservices/websocket/webSocketReadProcessor.hpp"

#include <cstddef>
#include <cstdint>

namespace avuservices
{

// Error code of every failure to open a websocket connection.
constexpr int32_t kWebSocketOpenError = 3074;
// Redirects followed for one open at most.
constexpr int32_t kMaxWebSocketRedirects = 5;

struct WebSocketConfig
{
    int32_t streamValue = -1;
    int32_t sendBufferSize = 8192;
    Vector<String> protocols;
    Vector<String> extensions;
    uint32_t version = 13;
    // A received frame or message above this many bytes closes the connection with 1009.
    size_t maxMessageSize = WebSocketReadProcessor::kDefaultMaxMessageSize;
    // The whole open (connection, proxy tunnel, TLS and the upgrade exchange, redirects included)
    // fails with 3074 when it has not finished after this many milliseconds.
    uint64_t handshakeTimeoutMs = 15000;
    // Pongs owed to the server and not sent yet; a ping beyond them closes the connection with
    // 1008, so that a ping flood cannot pile up answers.
    uint32_t maxPendingPongs = WebSocketReadProcessor::kDefaultMaxPendingPongs;
    // Received messages the caller has not read, in bytes (each message counted with a small
    // overhead); a message beyond them closes the connection with 1009.
    uint64_t maxQueuedBytes = WebSocketConnection::kDefaultMaxQueuedBytes;
};

class WebSocketHandshakeRequest
{
public:
    // A fresh nonce from OpenSSL's generator for every request.
    WebSocketHandshakeRequest(const URLInfo& url, const HttpHeader& extraHeaders,
                              const WebSocketConfig& config);

    // Points the request at `url`: target, port (80 or 443 by scheme when none) and "Host".
    void setURL(const URLInfo& url);

    // "GET /<target> HTTP/1.1", the header lines and an empty line; credentials shown as "***"
    // when `forLog`.
    String toString(bool forLog = false) const;

    const URLInfo& getURL() const { return m_url; }
    const String& getTarget() const { return m_target; }
    uint16_t getPort() const { return m_port; }
    const String& getExpectedAccept() const { return m_expectedAccept; }
    const HttpHeader& getHeader() const { return m_header; }
    // True when the caller's headers carry credentials ("Authorization" or "Cookie"): such a
    // handshake is never redirected to another origin.
    bool carriesCredentials() const
    {
        return m_header.contains(String("Authorization")) || m_header.contains(String("Cookie"));
    }

private:
    URLInfo m_url;
    HttpHeader m_header;
    String m_target;
    uint16_t m_port = 0;
    String m_expectedAccept;
};

class WebSocketHandshakeResponse
{
public:
    // Parses the reply at the front of `received` and removes it from there: whatever follows
    // the header block (early frames) stays in the buffer.
    explicit WebSocketHandshakeResponse(WebSocketBuffer& received);

    const String& getStatusLine() const { return m_statusLine; }
    const HttpHeader& getHeader() const { return m_header; }
    // The number after the first blank of the status line; 0 when there is none.
    int32_t getStatusCode() const;
    // A 300..307 status with a "location" header.
    bool mustRedirect() const;
    // Code 0 for a 101 whose "Sec-WebSocket-Accept" is exactly `expectedAccept`; any other status
    // is the error of that HTTP status, or 3074 for one whose HTTP error is none ("200 OK").
    ErrorDetails validate(const String& expectedAccept) const;
    String toString() const;

private:
    String m_statusLine;
    HttpHeader m_header;
};

// Where the reply's header block ends ("\r\n\r\n" included); 0 while it is incomplete.
size_t findHandshakeEnd(const WebSocketBuffer& received);

// Code 0 for a "ws" or "wss" URL with a host; else 3074 "URL passed to the client upon connection
// is malformed.".
ErrorDetails validateWebSocketURL(const URLInfo& url);

// The URL a redirect leads to, after `redirects` earlier ones; refuses a secure connection going
// plain, a location that is no websocket URL, more than kMaxWebSocketRedirects redirects and,
// when `sameOriginOnly` (a handshake that carries credentials), another origin than `from`'s
// (scheme, host without regard to ASCII letter case, port with the scheme's own by default).
ErrorDetails followWebSocketRedirect(const URLInfo& from, const String& location, int32_t redirects,
                                     URLInfo& to, bool sameOriginOnly = false);

} // namespace avuservices

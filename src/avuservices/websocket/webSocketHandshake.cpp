/*
 * Builds the upgrade request, then parses and judges the server's answer. The request keeps the
 * accept value computed from its random key, and validate compares the reply with exactly that
 * string. The response constructor expects a complete header block, which findHandshakeEnd
 * reports, and cuts it out of the receive buffer. For a redirect, followWebSocketRedirect checks
 * the new location and setURL repoints the request, leaving its key and expected accept value
 * unchanged.
 */
#include "avuservices/websocket/webSocketHandshake.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/digest.hpp"

#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace avuservices
{
namespace
{

// Adds the items behind what is already there: "a" with the items "b" and "c" gives "a,b,c". An
// empty start gets no leading comma.
String joinWithCommas(const String& current, const Vector<String>& items)
{
    std::string text(current.getUtf8(), current.getLength());
    for (const String& item : items)
    {
        if (!text.empty())
            text += ",";
        text.append(item.getUtf8(), item.getLength());
    }
    return String(text.c_str());
}

// The comparison is exact, so a scheme has to be in lower case to match.
bool handshakeSchemeIs(const URLInfo& url, const char* scheme)
{
    return std::strcmp(url.scheme.getUtf8(), scheme) == 0;
}

// "scheme://host:port", host in lower case and the scheme's own port when none is given.
std::string handshakeOrigin(const URLInfo& url)
{
    const int32_t port = url.port != 0 ? url.port : (handshakeSchemeIs(url, "wss") ? 443 : 80);
    std::string origin = std::string(url.scheme.getUtf8(), url.scheme.getLength()) + "://" +
                         std::string(url.host.getUtf8(), url.host.getLength()) + ":" + std::to_string(port);
    for (char& c : origin)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return origin;
}

} // namespace

WebSocketHandshakeRequest::WebSocketHandshakeRequest(const URLInfo& url, const HttpHeader& extraHeaders,
                                                     const WebSocketConfig& config)
    : m_header(extraHeaders)
{
    uint8_t nonce[16] = {};
    if (RAND_bytes(nonce, sizeof nonce) != 1)
        AVU_LOG(Error, Websocket,
                "avuservices::WebSocketHandshakeRequest No random bytes for the handshake key.");
    const String key = encodeBase64(nonce, sizeof nonce);
    m_header.setValue("User-Agent", "AvuServices");
    m_header.setValue("Upgrade", "websocket");
    m_header.setValue("Connection", "Upgrade");
    m_header.setValue("Sec-WebSocket-Key", key);
    m_header.setValue("Sec-WebSocket-Version", String(std::to_string(config.version).c_str()));
    // With no configured protocols the header is left as the caller gave it; otherwise the
    // configured ones follow any that the caller's own header lists. Extensions work the same way.
    if (!config.protocols.empty())
        m_header["Sec-WebSocket-Protocol"] =
            joinWithCommas(m_header["Sec-WebSocket-Protocol"], config.protocols);
    if (!config.extensions.empty())
        m_header["Sec-WebSocket-Extensions"] =
            joinWithCommas(m_header["Sec-WebSocket-Extensions"], config.extensions);
    // Has to be computed from the very key placed in the header above, or no reply could pass
    // validate.
    m_expectedAccept = computeWebSocketAccept(key);
    setURL(url);
}

// Target, port and "Host" are derived together so that they cannot disagree after a redirect. The
// target carries no leading slash of its own, because toString writes it: path "chat" with query
// "a=1" becomes "chat?a=1" here and "GET /chat?a=1" in the request.
void WebSocketHandshakeRequest::setURL(const URLInfo& url)
{
    m_url = url;
    std::string target(url.path.getUtf8(), url.path.getLength());
    if (!url.parameters.isEmpty())
        target += std::string(";") + url.parameters.getUtf8();
    if (!url.query.isEmpty())
        target += std::string("?") + url.query.getUtf8();
    if (!url.fragment.isEmpty())
        target += std::string("#") + url.fragment.getUtf8();
    m_target = String(target.c_str());
    m_port = static_cast<uint16_t>(url.port != 0 ? url.port : (handshakeSchemeIs(url, "wss") ? 443 : 80));
    std::string host(url.host.getUtf8(), url.host.getLength());
    if (m_port != 80 && m_port != 443)
        host += ":" + std::to_string(m_port);
    m_header.setValue("Host", String(host.c_str()));
}

// Only the `forLog` form hands the header a filter for secrets; the plain form holds credentials
// in clear and belongs on the wire, not in a log.
String WebSocketHandshakeRequest::toString(bool forLog) const
{
    StringStream out;
    out << "GET /" << m_target << " HTTP/1.1\r\n"
        << m_header.toString(forLog ? &isSecretHeader : nullptr) << "\r\n";
    return out.getString();
}

size_t findHandshakeEnd(const WebSocketBuffer& received)
{
    const std::string_view bytes(reinterpret_cast<const char*>(received.getData()), received.getSize());
    const size_t end = bytes.find("\r\n\r\n");
    // Zero can stand for "incomplete" because a real end is at least 4, the length of the
    // blank-line mark itself.
    return end == std::string_view::npos ? 0 : end + 4;
}

WebSocketHandshakeResponse::WebSocketHandshakeResponse(WebSocketBuffer& received)
{
    AVU_VERIFY(received.getSize() != 0);
    const std::string_view bytes(reinterpret_cast<const char*>(received.getData()), received.getSize());
    const size_t lineEnd = bytes.find("\r\n");
    AVU_VERIFY(lineEnd != std::string_view::npos);
    // Without a line end the status line stays empty and the buffer untouched; getStatusCode then
    // finds no blank and gives 0, which validate turns into an error.
    if (lineEnd == std::string_view::npos)
        return;
    m_statusLine = String(std::string(bytes.substr(0, lineEnd)).c_str());
    size_t position = lineEnd + 2;
    // The search starts at the status line's own line end, not behind it, so a reply without
    // headers is recognised too: in "HTTP/1.1 200 OK\r\n\r\n" blockEnd equals lineEnd and the loop
    // below runs zero times.
    const size_t blockEnd = bytes.find("\r\n\r\n", lineEnd);
    if (blockEnd != std::string_view::npos)
    {
        // The last header line ends with the "\r\n" at blockEnd. The bound of blockEnd + 2 lets
        // that line through and then stops, and it guarantees that the find inside the loop
        // succeeds.
        while (position < blockEnd + 2)
        {
            const size_t next = bytes.find("\r\n", position);
            m_header.addHeaderLine(String(std::string(bytes.substr(position, next - position)).c_str()));
            position = next + 2;
        }
        position = blockEnd + 4;
    }
    // Must stay last, since `bytes` is a view into this buffer and is stale once the front is
    // removed. If the header block was incomplete, only the status line goes.
    received.trimFront(position);
}

int32_t WebSocketHandshakeResponse::getStatusCode() const
{
    const std::string_view line(m_statusLine.getUtf8(), m_statusLine.getLength());
    const size_t blank = line.find(' ');
    AVU_ASSERT(blank != std::string_view::npos, "Unexpected status code format");
    if (blank == std::string_view::npos)
        return 0;
    // atoi stops at the first character that is no digit: "HTTP/1.1 101 Switching Protocols"
    // leaves "101 Switching Protocols", hence 101. Text without a leading number gives 0.
    return std::atoi(std::string(line.substr(blank + 1)).c_str());
}

// A redirect status without a location returns false, so that the reply goes on to validate, where
// anything but 101 becomes an error.
bool WebSocketHandshakeResponse::mustRedirect() const
{
    const int32_t status = getStatusCode();
    if (status < 300 || status > 307)
        return false;
    if (m_header.contains("location"))
        return true;
    AVU_LOG(Error, Websocket,
            "avuservices::WebSocketHandshakeResponse::mustRedirect Received a redirect http code but it "
            "contained "
            "no new url location.");
    return false;
}

ErrorDetails WebSocketHandshakeResponse::validate(const String& expectedAccept) const
{
    const int32_t status = getStatusCode();
    if (status != 101)
    {
        // Only a switch of protocols opens the connection: a status the HTTP table counts as a
        // success is no websocket either.
        const ErrorDetails error = getHttpStatusError(status);
        if (error.code != 0)
            return error;
        return ErrorDetails(kWebSocketOpenError,
                            "avuservices::WebSocketHandshakeResponse::validate The server did not switch "
                            "protocols.");
    }
    // Looking the entry up with find tells a missing header from a present one. The values are
    // compared with regard to letter case, which is significant in base64.
    const auto found = m_header.getEntries().find(String("Sec-WebSocket-Accept"));
    if (found == m_header.getEntries().end() ||
        std::strcmp(found->second.getUtf8(), expectedAccept.getUtf8()) != 0)
        return ErrorDetails(kWebSocketOpenError,
                            "avuservices::WebSocketHandshakeResponse::validate Cannot validate "
                            "Serial Key received from the server.");
    return ErrorDetails(0, "Websocket successfully connected.");
}

String WebSocketHandshakeResponse::toString() const
{
    StringStream out;
    out << "\n---- Status [BEGIN] ----\n"
        << m_statusLine << "\n---- Status [END] ----\n"
        << "\n---- Header [BEGIN] ----\n"
        << m_header.toString(&isSecretHeader) << "\n---- Header [END] ----\n";
    return out.getString();
}

ErrorDetails validateWebSocketURL(const URLInfo& url)
{
    if ((handshakeSchemeIs(url, "ws") || handshakeSchemeIs(url, "wss")) && !url.host.isEmpty())
        return ErrorDetails(0, "OK");
    return ErrorDetails(kWebSocketOpenError, "URL passed to the client upon connection is malformed.");
}

// `to` is written only when all checks have passed, so a refused redirect leaves it as it was.
// That assignment is also the last use of the URLs, which lets `from` and `to` be the same object.
ErrorDetails followWebSocketRedirect(const URLInfo& from, const String& location, int32_t redirects,
                                     URLInfo& to, bool sameOriginOnly)
{
    // `redirects` counts those already followed: 0 to 4 pass and 5 is refused, which makes five in
    // total.
    if (redirects >= kMaxWebSocketRedirects)
        return ErrorDetails(kWebSocketOpenError,
                            "Too many redirects while opening the websocket connection.");
    const URLInfo next(location);
    const ErrorDetails valid = validateWebSocketURL(next);
    if (valid.code != 0)
        return valid;
    // Going from "ws" up to "wss" is allowed here, but with `sameOriginOnly` the next check
    // refuses it, because the scheme is part of the origin.
    if (handshakeSchemeIs(from, "wss") && !handshakeSchemeIs(next, "wss"))
        return ErrorDetails(kWebSocketOpenError,
                            "Refusing to redirect a secure websocket connection to a plain one.");
    if (sameOriginOnly && handshakeOrigin(next) != handshakeOrigin(from))
    {
        // The target comes from the server: only its start goes into the message.
        const std::string target = handshakeOrigin(next).substr(0, 256);
        return ErrorDetails(
            kWebSocketOpenError,
            String(("Refusing to redirect a websocket connection that carries credentials from " +
                    handshakeOrigin(from) + " to " + target + ", another origin.")
                       .c_str()));
    }
    to = next;
    return ErrorDetails(0, "OK");
}

} // namespace avuservices

#pragma once
// The answer to a request: status, header and body.
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class StringStream;

class HttpResponse : public RootObject
{
public:
    HttpResponse() = default;
    HttpResponse(int32_t statusCode, const HttpHeader& header, const String& body)
        : m_header(header), m_statusCode(statusCode), m_body(body)
    {
    }
    virtual ~HttpResponse() = default;

    // 200 to 299; a negative status is not a success.
    bool isSuccessful() const noexcept { return static_cast<uint32_t>(m_statusCode) - 200u <= 99u; }
    int32_t getStatusCode() const noexcept { return m_statusCode; }
    void setStatusCode(int32_t statusCode) noexcept { m_statusCode = statusCode; }
    const HttpHeader& getHeader() const noexcept { return m_header; }
    HttpHeader& getHeader() noexcept { return m_header; }
    const String& getBody() const noexcept { return m_body; }
    void setBody(const String& body) { m_body = body; }

    // The log form: status, header and body (masked, `maskJsonSecrets`) between marker lines.
    String toString() const;

private:
    HttpHeader m_header;
    int32_t m_statusCode = 0;
    String m_body;
};

StringStream& operator<<(StringStream& stream, const HttpResponse& response);

// Why the headers of an answer whose body should be JSON say it is not, or "" when they do not:
// a "Content-Type" other than "application/json" or a "+json" type (ASCII letter case and
// parameters aside), a charset other than UTF-8, or a "Content-Encoding" other than "identity"
// (the library asks for no encoding, so a coded body is none it can read). An absent header, or
// an empty body, passes.
String describeNonJsonAnswer(const HttpResponse& response);

// The library error for an HTTP status: code 0 for 200 and 202, 91 to 104 for the statuses the
// services answer with, 105 for any other.
ErrorDetails getHttpStatusError(int32_t statusCode);

} // namespace avuservices

#pragma once
// A request to send: URL, header and body, and its method given by the concrete class. Copies of
// a GET or HEAD request keep only the URL and the header.
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/httpMethod.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/memory/rootObject.hpp"

namespace avuservices
{

class StringStream;

class HttpRequest : public RootObject
{
public:
    HttpRequest(const URLInfo& url, const HttpHeader& header, const String& body)
        : m_url(url), m_header(header), m_body(body)
    {
    }
    virtual ~HttpRequest() = default;

    virtual HttpMethod getMethod() const = 0;
    // A new heap copy of the same class.
    virtual HttpRequest* clone() const = 0;

    const URLInfo& getUrl() const noexcept { return m_url; }
    const HttpHeader& getHeader() const noexcept { return m_header; }
    const String& getBody() const noexcept { return m_body; }
    bool isStream() const noexcept { return m_isStream; }

    void setHeaderValue(const String& name, const String& value) { m_header.setValue(name, value); }
    bool hasHeader(const String& name) const { return m_header.contains(name); }
    // An absent name is inserted with an empty value.
    String getHeaderValue(const String& name) { return m_header[name]; }

    // The log form: method and URL (without its password), header and body, with the values of
    // credential headers shown as "***" and the body masked (`maskJsonSecrets`).
    String toString() const;

protected:
    HttpRequest(const HttpRequest& other) = default;
    // The streamed request classes mark themselves.
    void setStream() noexcept { m_isStream = true; }

private:
    URLInfo m_url;
    HttpHeader m_header;
    String m_body;
    bool m_isStream = false;
};

StringStream& operator<<(StringStream& stream, const HttpRequest& request);

// Whether a header's value is a credential that logs never show.
bool isSecretHeader(const String& name);

// Requests without a body: a copy of any request keeps its URL and header only.
template <HttpMethod Method>
class HttpBodilessRequest final : public HttpRequest
{
public:
    explicit HttpBodilessRequest(const URLInfo& url, const HttpHeader& header = HttpHeader())
        : HttpRequest(url, header, String())
    {
    }
    HttpBodilessRequest(const HttpRequest& other) : HttpRequest(other.getUrl(), other.getHeader(), String())
    {
    }
    HttpBodilessRequest(const HttpBodilessRequest& other)
        : HttpBodilessRequest(static_cast<const HttpRequest&>(other))
    {
    }
    HttpMethod getMethod() const override { return Method; }
    HttpRequest* clone() const override { return AVU_NEW HttpBodilessRequest(*this); }
};

template <HttpMethod Method>
class HttpBodyRequest final : public HttpRequest
{
public:
    HttpBodyRequest(const URLInfo& url, const HttpHeader& header, const String& body)
        : HttpRequest(url, header, body)
    {
    }
    HttpBodyRequest(const URLInfo& url, const String& body = String()) : HttpRequest(url, HttpHeader(), body)
    {
    }
    HttpBodyRequest(const URLInfo& url, const HttpHeader& header) : HttpRequest(url, header, String()) {}
    HttpBodyRequest(const HttpBodyRequest& other) = default;
    HttpMethod getMethod() const override { return Method; }
    HttpRequest* clone() const override { return AVU_NEW HttpBodyRequest(*this); }
};

using HttpGet = HttpBodilessRequest<HttpMethod::Get>;
using HttpHead = HttpBodilessRequest<HttpMethod::Head>;
using HttpPost = HttpBodyRequest<HttpMethod::Post>;
using HttpPut = HttpBodyRequest<HttpMethod::Put>;
using HttpDelete = HttpBodyRequest<HttpMethod::Delete>;

} // namespace avuservices

#pragma once
// Requests whose body moves through the caller's buffers over a stream context: a GET downloads
// into them, a POST or PUT uploads from them. An upload request writes its declared content length
// into the shared context (again on every copy).
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpStreamContext.hpp"

namespace avuservices
{

class HttpStreamRequest : public HttpRequest
{
public:
    const HttpStreamContext& getStreamContext() const noexcept { return m_context; }

protected:
    HttpStreamRequest(const URLInfo& url, const HttpHeader& header, const HttpStreamContext& context)
        : HttpRequest(url, header, String()), m_context(context)
    {
        setStream();
    }
    HttpStreamRequest(const HttpStreamRequest& other) = default;

private:
    HttpStreamContext m_context;
};

class HttpStreamGet final : public HttpStreamRequest
{
public:
    HttpStreamGet(const URLInfo& url, const HttpHeader& header, const HttpStreamContext& context)
        : HttpStreamRequest(url, header, context)
    {
    }
    HttpStreamGet(const URLInfo& url, const HttpStreamContext& context)
        : HttpStreamGet(url, HttpHeader(), context)
    {
    }
    HttpStreamGet(const HttpStreamGet& other) = default;
    HttpMethod getMethod() const override { return HttpMethod::Get; }
    HttpRequest* clone() const override { return AVU_NEW HttpStreamGet(*this); }
};

template <HttpMethod Method>
class HttpStreamUploadRequest final : public HttpStreamRequest
{
public:
    HttpStreamUploadRequest(const URLInfo& url, int32_t contentLength, const HttpHeader& header,
                            const HttpStreamContext& context)
        : HttpStreamRequest(url, header, context), m_contentLength(contentLength)
    {
        getStreamContext().getState().totalSize.store(contentLength);
    }
    HttpStreamUploadRequest(const URLInfo& url, int32_t contentLength, const HttpStreamContext& context)
        : HttpStreamUploadRequest(url, contentLength, HttpHeader(), context)
    {
    }
    HttpStreamUploadRequest(const HttpStreamUploadRequest& other)
        : HttpStreamRequest(other), m_contentLength(other.m_contentLength)
    {
        getStreamContext().getState().totalSize.store(m_contentLength);
    }
    HttpMethod getMethod() const override { return Method; }
    HttpRequest* clone() const override { return AVU_NEW HttpStreamUploadRequest(*this); }
    int32_t getContentLength() const noexcept { return m_contentLength; }

private:
    int32_t m_contentLength;
};

using HttpStreamPost = HttpStreamUploadRequest<HttpMethod::Post>;
using HttpStreamPut = HttpStreamUploadRequest<HttpMethod::Put>;

} // namespace avuservices

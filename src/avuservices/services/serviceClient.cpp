#include "avuservices/services/serviceClient.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

HttpClient::HttpClient(HttpInternalClientSource internalClient)
    : ServiceClient(nullptr), m_impl(AVU_NEW HttpClientImpl(internalClient))
{
}

HttpClient::~HttpClient()
{
    AVU_DELETE(m_impl);
}

AsyncResult<HttpResponse> HttpClient::sendRequest(const HttpRequest& request)
{
    const HttpHeader::Entries& entries = request.getHeader().getEntries();
    const auto length = entries.find(String("Content-Length"));
    if (length != entries.end() && !length->second.isEmpty())
    {
        AVU_LOG(Warning, Core, "Validating header requirements failed.");
        return makeFailedHttpResult(
            "avuservices::HttpClient::sendRequest", request,
            ErrorDetails(
                87, String("The header Content-Length is specified by AvuServices internal implementation."),
                String(__FILE__), __LINE__));
    }
    if (entries.find(String("User-Agent")) != entries.end())
    {
        AVU_LOG(Warning, Core, "Validating header requirements failed.");
        return makeFailedHttpResult(
            "avuservices::HttpClient::sendRequest", request,
            ErrorDetails(88,
                         String("The header User-Agent is specified by AvuServices internal implementation."),
                         String(__FILE__), __LINE__));
    }
    HttpClientImpl::logRequest(request, LogCategory::Http, String("Custom request"));
    return m_impl->sendRequest(request);
}

void HttpClient::resetStatistics()
{
    if (m_impl)
        m_impl->resetStatistics();
}

std::function<HttpClientImpl*()> facadeHttpClient(ServiceHub& facade)
{
    return [&facade]() -> HttpClientImpl*
    {
        HttpClient* client = facade.getHttpClient();
        return client ? client->getImplementation() : nullptr;
    };
}

void HttpClient::replaceImplementation(ServiceHub& facade, HttpClientImpl* impl)
{
    HttpClient* client = facade.getHttpClient();
    if (!client || client->m_impl == impl)
        return;
    AVU_DELETE(client->m_impl);
    client->m_impl = impl;
}

} // namespace avuservices

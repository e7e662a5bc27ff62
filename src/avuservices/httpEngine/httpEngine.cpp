/*
 * Forwards options to a configuration that may be absent, fetches the user agent once when the
 * engine is built, and records status and headers on a response.
 */
#include "avuservices/httpEngine/httpEngine.hpp"

#include "avuservices/serviceData/environment.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

HTTPEngine::HTTPEngine() : m_userAgent(getHttpClientAgent()) {}

HTTPEngine::~HTTPEngine() = default;

bool HTTPEngine::setOption(int32_t option, const void* value)
{
    AVU_ASSERT(m_configuration != nullptr, "NULL not expected");
    return m_configuration && m_configuration->SetOption(option, value);
}

void HttpInternalResponse::setStatusAndHeader(int32_t status, const HttpHeader& responseHeader)
{
    AVU_LOG(Debug, HttpInternal, "HTTP Response Status Code set to " << status);
    statusCode = status;
    // Callers may pass the response's own `header`, in which case there is nothing to copy.
    if (&responseHeader != &header)
        header = responseHeader;
}

} // namespace avuservices

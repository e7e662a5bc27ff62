#include "avuservices/http/serverFault.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

ServerFault::ServerFault(int32_t defaultErrorCode, const AsyncResult<HttpResponse>& call)
    : m_error(defaultErrorCode, String()), m_defaultErrorCode(defaultErrorCode)
{
    parseResponse(call);
}

void ServerFault::parseResponse(const AsyncResult<HttpResponse>& call)
{
    const HttpResponse& response = call.getResult();
    AVU_ASSERT(!response.isSuccessful(), "Must not be called when the status code is a success.");
    if (call.isCanceled())
    {
        m_error = call.getError();
        return;
    }
    m_body = response.getBody();
    const int32_t status = response.getStatusCode();
    if (status != 400 && status != 401)
    {
        m_error.code = m_defaultErrorCode;
        return;
    }
    const JsonReader reader(m_body);
    if (!reader.isTypeObject())
        return;
    for (const JsonReader& member : reader.getItems())
    {
        const String key = member.getName();
        if ((key == "ErrorNumber" || key == "FaultNum") && member.isTypeNumber())
            m_error.code = member.getValueInt();
        else if ((key == "Description" || key == "FaultDesc") && member.isTypeString())
            m_error.message = member.getValueString();
    }
}

int32_t ServerFault::getErrorCode() const
{
    if (m_error.code == ERROR_CODE_CANCELLED)
        return m_error.code;
    AVU_LOG(Warning, Core,
            "Received the following error from the server: '" << m_error.message
                                                              << "', error code: " << m_error.code);
    const auto mapped = m_faultCodes.find(m_error.code);
    if (mapped == m_faultCodes.end())
    {
        StringStream block;
        block << "Received an unexpected error from the server."
              << "\n>>>> Unexpected error [BEGIN] <<<<\n"
              << "Error number: " << m_error.code << "\n"
              << "Description: " << m_error.message << "\n";
        if (!m_body.isEmpty())
            block << "\n---- JSON BODY [BEGIN] ----\n"
                  << maskJsonSecrets(m_body) << "\n"
                  << "\n---- JSON BODY [END] ----\n";
        else
            block << "JSON body: empty\n";
        block << "\n>>>> Unexpected error [END] <<<<\n";
        AVU_LOG(Debug, Core, block.getString());
        return m_defaultErrorCode;
    }
    AVU_LOG(Debug, Core,
            "Received an error from the server."
                << "\n>>>> Server error [BEGIN] <<<<\n"
                << "Request method: " << requestMethod << "\n"
                << "Request URL: " << requestUrl << "\n"
                << "Result code: " << mapped->second << "\n"
                << "Description: " << m_error.message << "\n"
                << "\n>>>> Server error [END] <<<<\n");
    return mapped->second;
}

} // namespace avuservices

#include "avuservices/users/jobRequestLegalOptins.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{
namespace
{

// The codes are outside text: escaped, they cannot add path segments or query parameters.
String buildPoliciesUrl(ServiceHub& facade, const String& countryCode, const String& languageCode,
                        int32_t contentFormat)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    const String policies = configuration ? configuration->getResourceUrl(String("policies"), 2) : String();
    return policies + "/" + percentEncode(countryCode) + "?languageCode=" + percentEncode(languageCode) +
           "&contentFormat=" + (contentFormat != 0 ? "html" : "plain");
}

} // namespace

JobRequestLegalOptins::JobRequestLegalOptins(const AsyncResult<LegalOptins>& result, ServiceHub& facade,
                                             const String& countryCode, const String& languageCode,
                                             int32_t contentFormat)
    : UserServiceJob<LegalOptins>(result, facade), m_countryCode(countryCode), m_languageCode(languageCode),
      m_url(buildPoliciesUrl(facade, countryCode, languageCode, contentFormat)),
      m_contentFormat(contentFormat)
{
    prepareServiceJob(&JobRequestLegalOptins::sendRequest, "JobRequestLegalOptins::sendRequest");
}

void JobRequestLegalOptins::sendRequest()
{
    if (!allowsService())
        return;
    const HttpGet request(URLInfo(m_url), buildRequestHeaders(m_facade));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobRequestLegalOptins",
                                &JobRequestLegalOptins::onHttpResponse,
                                "JobRequestLegalOptins::onHttpResponse",
                                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobRequestLegalOptins::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded() && getResponse().isSuccessful(),
               "Unexpected state of httpResponse");
    const JsonReader reader(getResponse().getBody());
    if (!reader.isTypeObject())
    {
        AVU_LOG(Info, User, "JobRequestLegalOptins: JSON returned by server is invalid");
        completeJob(ErrorDetails(6, String("Invalid JSON returned by server"), String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, User, maskJsonSecrets(reader.renderContent(0)));
    LegalOptins legal;
    if (!legal.parseJson(reader))
    {
        AVU_LOG(Error, User, "JobRequestLegalOptins: JSON returned by server is invalid");
        completeJob(ErrorDetails(6, String("Invalid JSON returned by server."), String(__FILE__), __LINE__));
        return;
    }
    legal.countryCode = m_countryCode;
    legal.languageCode = m_languageCode;
    legal.contentFormat = m_contentFormat;
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), legal);
}

} // namespace avuservices

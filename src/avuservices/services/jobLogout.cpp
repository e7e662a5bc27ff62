#include "avuservices/services/jobLogout.hpp"

#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/serviceData/configInfo.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/services/serviceClient.hpp"

namespace avuservices
{
namespace
{

URLInfo sessionsUrl(ServiceHub& facade)
{
    ConfigInfoResource resource;
    makeSessionsResource(resource);
    return URLInfo(completeResourceUrl(resource, facade.getApplicationFacts().environment,
                                       facade.getConfigurationClient()->getApplicationId()));
}

} // namespace

JobLogout::JobLogout(const AsyncResult<int32_t>& result, ServiceHub& facade)
    : JobSequence<int32_t>(result), m_facade(facade), m_httpResult(String()),
      m_request(sessionsUrl(facade), buildRequestHeaders(facade), buildLogoutBody())
{
    m_facade.getAuthenticationClient()->setSessionInfo(nullptr);
    prepareServiceJob(&JobLogout::logout, "JobLogout::logout");
}

void JobLogout::logout()
{
    m_httpResult = m_facade.getHttpClient()->sendRequest(m_request);
    waitAsyncRest(m_httpResult, &JobLogout::reportOutcome, "JobLogout::logout", m_request,
                  AVU_NEW SessionErrorHandler());
}

void JobLogout::reportOutcome()
{
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), 0);
}

} // namespace avuservices

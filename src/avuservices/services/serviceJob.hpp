#pragma once

// The base of the service clients' request jobs: the facade, the answer of the request a step
// sends, and the checks and the sending their steps share.

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

template <class T>
class ServiceJob : public JobSequence<T>
{
protected:
    ServiceJob(const AsyncResult<T>& result, ServiceHub& facade)
        : JobSequence<T>(result), m_facade(facade), m_httpResult(String())
    {
    }

    // Everything and the given switch both on; otherwise the job ends with 2 and the refusal is
    // logged at Warning in `category`.
    bool allowsService(FeatureSwitchId id, LogCategory category)
    {
        ConfigurationClient* configuration = m_facade.getConfigurationClient();
        if (!configuration)
        {
            this->completeJob(goingAway());
            return false;
        }
        ErrorDetails refusal;
        if (configuration->allowsService(id, category, refusal))
            return true;
        this->completeJob(refusal);
        return false;
    }

    // The facade's session as it stands now (null when nobody is logged in), one counted hold.
    SmartPointer<const SessionInfo> currentSession() const
    {
        AuthenticationClient* authentication = m_facade.getAuthenticationClient();
        return authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    }

    bool hasValidSession() const
    {
        AuthenticationClient* authentication = m_facade.getAuthenticationClient();
        return authentication && authentication->hasValidSessionInfo();
    }

    // The profile id of a valid session, else "".
    String sessionProfileId() const
    {
        const SmartPointer<const SessionInfo> session = currentSession();
        return session && session->isValid() ? session->profileId : String();
    }

    // Logs the request under `logName`, sends it and waits: `next` runs after an answer of status
    // 200 to 299; any other outcome ends the job through the handler, which the job takes over.
    template <class J>
    void sendRequest(const HttpRequest& request, LogCategory category, const char* logName, void (J::*next)(),
                     const char* nextDescription, RestErrorHandler* handler)
    {
        HttpClient* client = m_facade.getHttpClient();
        if (!client || !client->getImplementation())
        {
            AVU_DELETE(handler);
            this->completeJob(goingAway());
            return;
        }
        HttpClientImpl::logRequest(request, category, String(logName));
        this->sendRestRequest(facadeHttpClient(m_facade), request, m_httpResult, next, nextDescription,
                              handler);
    }

    const HttpResponse& getResponse() const noexcept { return m_httpResult.getResult(); }

    static ErrorDetails goingAway() { return ErrorDetails(1, String("The facade is going away.")); }
    static ErrorDetails success() { return ErrorDetails(0, String("OK")); }

    ServiceHub& m_facade;
    AsyncResult<HttpResponse> m_httpResult;
};

} // namespace avuservices

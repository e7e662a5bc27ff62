#pragma once

// The base of the user client's jobs: the facade, the answer of the request a step sends, and
// the checks and the sending their steps share.

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

template <class T>
class UserServiceJob : public JobSequence<T>
{
protected:
    UserServiceJob(const AsyncResult<T>& result, ServiceHub& facade)
        : JobSequence<T>(result), m_facade(facade), m_httpResult(String())
    {
    }

    // Everything and the given switch both on; otherwise the job ends with 2 and the refusal is
    // logged at Warning in the given category.
    bool allowsService(FeatureSwitchId id = FeatureSwitchId::Users, LogCategory category = LogCategory::User)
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

    // The session when it is valid and, when `noUserMessage` is given, has a GUID user id;
    // otherwise the job ends with 258 or 259 and the message given, and null comes back.
    SmartPointer<const SessionInfo> requireSession(const char* notLoggedInMessage,
                                                   const char* noUserMessage = nullptr)
    {
        const SmartPointer<const SessionInfo> session = currentSession();
        if (!session || !session->isValid())
        {
            this->completeJob(ErrorDetails(258, String(notLoggedInMessage), String(__FILE__), __LINE__));
            return SmartPointer<const SessionInfo>();
        }
        if (noUserMessage && !session->hasValidUserId())
        {
            this->completeJob(ErrorDetails(259, String(noUserMessage), String(__FILE__), __LINE__));
            return SmartPointer<const SessionInfo>();
        }
        return session;
    }

    // The session of a player whose profile has an account, for the requests to the account's own
    // address; otherwise the job ends with 258 or 259 and null comes back.
    SmartPointer<const SessionInfo> requireAccount()
    {
        return requireSession("Player is not connected to AvuServices", "The current player has no user");
    }

    // The address of the session's account: the users resource, "/", the user id and `tail`.
    String getAccountUrl(const SessionInfo& session, const char* tail = "") const
    {
        return getUsersUrl(m_facade) + "/" + percentEncode(session.userId) + tail;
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
        m_httpResult = client->getImplementation()->sendRequest(request);
        this->waitAsyncRest(m_httpResult, next, nextDescription, request, handler);
    }

    const HttpResponse& getResponse() const noexcept { return m_httpResult.getResult(); }

    static ErrorDetails goingAway() { return ErrorDetails(1, String("The facade is going away.")); }

    ServiceHub& m_facade;
    AsyncResult<HttpResponse> m_httpResult;
};

} // namespace avuservices

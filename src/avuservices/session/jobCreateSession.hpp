#pragma once

// Opens a session: posts the player's credentials to the sessions resource and reads the answer
// into a fresh `SessionInfo`, the value of its result. It stores nothing itself: the login does.

#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"

namespace avuservices
{

class ServiceHub;

class JobCreateSession final : public JobSequence<SmartPointer<SessionInfo>>
{
public:
    // Authorised by the credentials (a ticket, or an e-mail address and a password).
    JobCreateSession(const AsyncResult<SmartPointer<SessionInfo>>& result, ServiceHub& facade,
                     const PlayerCredentials& credentials);
    // Basic authorization of an e-mail address and a password.
    JobCreateSession(const AsyncResult<SmartPointer<SessionInfo>>& result, ServiceHub& facade,
                     const String& emailAddress, const String& password);

private:
    void createSession();
    void reportOutcome();

    ServiceHub& m_facade;
    String m_sessionsUrl;
    String m_emailAddress;
    String m_password;
    bool m_credentialsForm;
    PlayerCredentials m_credentials;
    AsyncResult<HttpResponse> m_httpResult;
    uint64_t m_startTime;
};

} // namespace avuservices

#pragma once

// The facade's authentication client: it holds the player's session.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <mutex>

namespace avuservices
{

class JobManager;

class AuthenticationClient final : public ServiceClient
{
public:
    explicit AuthenticationClient(ServiceHub& facade);
    ~AuthenticationClient() override;

    // A counted hold on the current session (null while nobody is signed in); a replacement made
    // meanwhile does not touch it.
    SmartPointer<SessionInfo> getSessionInfo() const;
    // Replaces the session whole (null forgets it).
    void setSessionInfo(SessionInfo* session);
    // A session with a ticket whose expiry the steady clock has not passed.
    bool hasValidSessionInfo() const;

    // Ends the session: without a valid one the result fails at once (258); otherwise the session
    // is forgotten at once and the server is told (a DELETE of the session); the result ends with
    // the server's answer.
    AsyncResult<int32_t> logout();

private:
    JobManager* m_logoutJobManager;
    mutable std::mutex m_sessionLock;
    SmartPointer<SessionInfo> m_session;
};

class HttpHeader;

// True when the facade's session is valid and lists an account issue of type 3.
bool hasAccountIssueToFix(ServiceHub& facade);

// The common request headers, then "Avu-RequestedPlatformType": the session's platform type when
// the session is valid, else "orvia".
void addRequestedPlatformHeader(HttpHeader& headers, ServiceHub& facade);

} // namespace avuservices

#pragma once

// The facade's authentication client: it holds the player's session.

#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/sessionInfo.hpp"

#include <mutex>

namespace avuservices
{

class AuthenticationClient final : public ServiceClient
{
public:
    explicit AuthenticationClient(Facade& facade) : ServiceClient(&facade) {}

    // A counted hold on the current session (null while nobody is signed in); a replacement made
    // meanwhile does not touch it.
    SmartPointer<SessionInfo> getSessionInfo() const;
    // Replaces the session whole (null forgets it).
    void setSessionInfo(SessionInfo* session);
    // A session with a ticket whose expiry the steady clock has not passed.
    bool hasValidSessionInfo() const;

private:
    mutable std::mutex m_sessionLock;
    SmartPointer<SessionInfo> m_session;
};

} // namespace avuservices

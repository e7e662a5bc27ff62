#include "avuservices/services/authenticationClient.hpp"

namespace avuservices
{

SmartPointer<SessionInfo> AuthenticationClient::getSessionInfo() const
{
    std::lock_guard guard(m_sessionLock);
    return m_session;
}

void AuthenticationClient::setSessionInfo(SessionInfo* session)
{
    SmartPointer<SessionInfo> replacement(session);
    SmartPointer<SessionInfo> previous;
    {
        std::lock_guard guard(m_sessionLock);
        previous = m_session;
        m_session = replacement;
    }
    // `previous` lets the old session go outside the lock.
}

bool AuthenticationClient::hasValidSessionInfo() const
{
    const SmartPointer<SessionInfo> session = getSessionInfo();
    return session && session->isValid();
}

} // namespace avuservices

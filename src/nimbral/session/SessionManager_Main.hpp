#pragma once

#include "nimbral/session/Session.hpp"

#include <mutex>

namespace nimbral::sonvel::session
{
// The main thread's copies of the sessions' summaries, kept up to date by the network side. Every
// operation takes the map's own lock.
class SessionManager_Main
{
public:
    ~SessionManager_Main() { Clear(); }

    void SetSessionInfo(const SessionInfo& info) noexcept;
    void RemoveSessionInfo(U32 sessionRefId) noexcept;
    // False when the session is not known.
    bool GetSessionInfo(SessionInfo& out, U32 sessionRefId) const noexcept;
    EResult Clear() noexcept;

private:
    mutable std::mutex mLock;
    Vorn::Map<U32, SessionInfo> mSessions;
};
} // namespace nimbral::sonvel::session

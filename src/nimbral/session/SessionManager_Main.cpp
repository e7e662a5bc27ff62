#include "nimbral/session/SessionManager_Main.hpp"

namespace nimbral::sonvel::session
{
void SessionManager_Main::SetSessionInfo(const SessionInfo& info) noexcept
{
    std::lock_guard lock(mLock);
    *mSessions.FindOrInsert(info.sessionRefId) = info;
}

void SessionManager_Main::RemoveSessionInfo(U32 sessionRefId) noexcept
{
    std::lock_guard lock(mLock);
    mSessions.EraseKey(sessionRefId);
}

bool SessionManager_Main::GetSessionInfo(SessionInfo& out, U32 sessionRefId) const noexcept
{
    std::lock_guard lock(mLock);
    auto found = mSessions.Find(sessionRefId);
    if (found == mSessions.end())
        return false;
    out = found->second;
    return true;
}

EResult SessionManager_Main::Clear() noexcept
{
    std::lock_guard lock(mLock);
    mSessions.Erase(mSessions.begin(), mSessions.end());
    return EResult::Ok;
}
} // namespace nimbral::sonvel::session

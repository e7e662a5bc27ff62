/*
 * Keeps a counted reference apart from the plain pointer that fSetUser stores, so a newly set user
 * counts only from the next fAcquire.
 */
#include "game/multiplayer/tLobbyUserSource.hpp"

#include "engine/user/tUser.hpp"

namespace Gav
{
tLobbyUserSource::~tLobbyUserSource() = default;

nimbral::EResult tLobbyUserSource::fAcquire()
{
    if (mHeld.fGetRawPtr() != mUser)
    {
        // A null mUser empties the holder here, and the call then returns Failed.
        mHeld = Ekr::tRefCounterPtr<Ekr::tUser>(mUser);
    }
    return mHeld ? nimbral::EResult(nimbral::EResult::Ok) : nimbral::EResult(nimbral::EResult::Failed);
}

nimbral::EResult tLobbyUserSource::fReleaseUser()
{
    mHeld = Ekr::tRefCounterPtr<Ekr::tUser>();
    return nimbral::EResult(nimbral::EResult::Ok);
}

bool tLobbyUserSource::fIsSignedInOnline() const noexcept
{
    return mHeld && mHeld->fSignedInOnline();
}
} // namespace Gav

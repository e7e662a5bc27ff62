/*
 * Implements resetting a session player record and the linear searches by platform user id and by
 * network id, where the first match wins.
 */
#include "game/multiplayer/tSessionPlayer.hpp"

#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"

namespace Gav
{
tSessionPlayer::tSessionPlayer() noexcept
{
    fReset();
}

tSessionPlayer::~tSessionPlayer()
{
    fReset();
    // The reset keeps a player that has a local user, so the destructor lets go of it here.
    mPlayer = Ekr::tRefCounterPtr<tPlayer>();
    mUser = Ekr::tRefCounterPtr<Ekr::tUser>();
}

void tSessionPlayer::fReset()
{
    if (mPlayer && !mPlayer->fIsLocalUser())
    {
        // The player may live on through other references, so it is unbound before this record
        // drops it.
        mPlayer->fSetUser(nullptr);
        mPlayer = Ekr::tRefCounterPtr<tPlayer>();
    }
    mUser = Ekr::tRefCounterPtr<Ekr::tUser>();
    mMachineId = -1;
    mPlatformUserId = 0;
    mTeam = 2;
    mPlayerId = -1;
}

tSessionPlayer* tSessionPlayerList::fFindByUserId(Ekr::u64 userId) const noexcept
{
    for (const tSessionPlayerPtr& record : mRecords)
    {
        if (record && record->mUser && record->mUser->fInfo().mUserId == userId)
        {
            return record.fGetRawPtr();
        }
    }
    return nullptr;
}

void tObjectRegistry::fClear() noexcept
{
    mObjects.clear();
    mKey = -1;
    mCurrent = nullptr;
}

tNetRoutedObjectPtr tObjectRegistry::fFindById(Ekr::u16 id) const noexcept
{
    for (const tNetRoutedObjectPtr& object : mObjects)
    {
        if (object && object->fNetId() == id)
        {
            // Returns a counted reference, which keeps the object alive even if the registry is
            // cleared meanwhile.
            return object;
        }
    }
    return tNetRoutedObjectPtr();
}
} // namespace Gav
